// Receives the game's arguments over standard input (never on a command line, where the
// access token would be visible) and starts the game's main class with them.
// Built for class-file version 65.0.
import java.io.DataInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

public final class PoltaruGameBootstrap {
  private static final String FABRIC_MAIN = "net.fabricmc.loader.impl.launch.knot.KnotClient";

  public static void main(String[] args) throws Throwable {
    if (args.length != 0) throw new IOException("Unexpected launcher arguments");
    DataInputStream in = new DataInputStream(System.in);
    int count = in.readInt();
    if (count < 1 || count > 128) throw new IOException("Invalid game argument count");
    String[] gameArgs = new String[count];
    for (int i = 0; i < count; i++) {
      int length = in.readInt();
      if (length < 0 || length > 16384) throw new IOException("Invalid game argument length");
      byte[] bytes = new byte[length];
      int got = 0;
      while (got < length) {
        int n = in.read(bytes, got, length - got);
        if (n < 0) break;
        got += n;
      }
      if (got < length) throw new EOFException("Incomplete game arguments");
      gameArgs[i] = new String(bytes, StandardCharsets.UTF_8);
      Arrays.fill(bytes, (byte) 0);
    }
    String mainClass = Boolean.getBoolean("wendrel.vanilla") ? "net.minecraft.client.main.Main" : FABRIC_MAIN;
    Class<?> target = Class.forName(mainClass, true, PoltaruGameBootstrap.class.getClassLoader());
    Method main = target.getMethod("main", String[].class);
    try {
      main.invoke(null, (Object) gameArgs);
    } catch (InvocationTargetException failure) {
      throw failure.getCause();
    }
  }
}

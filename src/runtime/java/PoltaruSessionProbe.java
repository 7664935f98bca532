// A small JVM program that is not the game: lets the launcher try starting, watching,
// logging, time-limiting and stopping a JVM. Built for class-file version 52.0.
public final class PoltaruSessionProbe {
  public static void main(String[] args) throws InterruptedException {
    boolean fail = args.length == 1 && args[0].equals("fail");
    System.out.println("POLTARU JVM session test started (not Minecraft)");
    int beats = fail ? 3 : 20;
    for (int i = 1; i <= beats; i++) {
      Thread.sleep(1000);
      System.out.println("Heartbeat " + i);
    }
    if (fail) {
      System.err.println("Intentional test failure");
      System.exit(7);
    }
    System.out.println("POLTARU JVM session test completed");
  }
}

package net.fabricmc.loader.impl.launch.knot;

// Test stand-in for the mod loader's client entry point: prints what it was given, and
// keeps running while a file "stub-stay" is in its working folder (a game being played).
public final class KnotClient {
  public static void main(String[] args) throws InterruptedException {
    System.out.println("main=fabric count=" + args.length);
    for (String arg : args) System.out.println("arg=" + arg);
    if (args.length > 0 && args[0].equals("throw")) throw new IllegalStateException("game refused");
    System.out.flush();
    while (new java.io.File("stub-stay").exists()) Thread.sleep(100);
  }
}

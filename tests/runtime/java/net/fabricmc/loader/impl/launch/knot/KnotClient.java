package net.fabricmc.loader.impl.launch.knot;

// Test stand-in for the mod loader's client entry point: prints what it was given.
public final class KnotClient {
  public static void main(String[] args) {
    System.out.println("main=fabric count=" + args.length);
    for (String arg : args) System.out.println("arg=" + arg);
    if (args.length > 0 && args[0].equals("throw")) throw new IllegalStateException("game refused");
  }
}

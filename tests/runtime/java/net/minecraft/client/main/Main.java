package net.minecraft.client.main;

// Test stand-in for the vanilla game's entry point: prints what it was given.
public final class Main {
  public static void main(String[] args) {
    System.out.println("main=vanilla count=" + args.length);
    for (String arg : args) System.out.println("arg=" + arg);
    if (args.length > 0 && args[0].equals("throw")) throw new IllegalStateException("game refused");
  }
}

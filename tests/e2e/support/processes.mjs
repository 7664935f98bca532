// The processes of this machine as /proc shows them: who runs a program, whether one has ended,
// and where a secret appears in argument lists, environments or files.
import { readFileSync, readdirSync, readlinkSync, lstatSync, openSync, readSync, closeSync } from "node:fs";
import { join } from "node:path";

function readProc(pid, name) {
  try {
    return readFileSync(`/proc/${pid}/${name}`);
  } catch {
    return null;
  }
}

export function processes() {
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .map((pid) => {
      let exe = null;
      try {
        exe = readlinkSync(`/proc/${pid}/exe`);
      } catch {
        // ended, or a kernel thread
      }
      const stat = readProc(pid, "stat")?.toString("latin1") ?? "";
      const state = stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3);
      const cmdline = readProc(pid, "cmdline");
      const environ = readProc(pid, "environ");
      return { pid: Number(pid), exe, state, argv: cmdline ? cmdline.toString("utf8").split("\0").filter(Boolean) : [], environ };
    });
}

// Processes of `exe` whose environment holds `marker` (this suite's private HOME).
export function processesOf(exe, marker) {
  return processes().filter((p) => p.exe === exe && p.state !== "Z" && p.environ?.includes(marker));
}

export function processAlive(pid) {
  const stat = readProc(pid, "stat")?.toString("latin1");
  if (!stat) return false;
  return stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3) !== "Z";
}

// Every process whose argument list or environment holds `secret`.
export function processesHolding(secret) {
  const needle = Buffer.from(secret);
  return processes()
    .filter((p) => p.pid !== process.pid)
    .filter((p) => p.argv.some((arg) => arg.includes(secret)) || (p.environ && p.environ.includes(needle)))
    .map((p) => ({ pid: p.pid, exe: p.exe, argv: p.argv.slice(0, 3) }));
}

// Regular files below `root` that hold `secret` (links are not followed).
export function filesHolding(root, secret) {
  const needle = Buffer.from(secret);
  const found = [];
  const chunk = Buffer.alloc(1 << 20);
  const visit = (folder) => {
    let names;
    try {
      names = readdirSync(folder);
    } catch {
      return;
    }
    for (const name of names) {
      const path = join(folder, name);
      let info;
      try {
        info = lstatSync(path);
      } catch {
        continue;
      }
      if (info.isDirectory()) visit(path);
      else if (info.isFile() && fileHolds(path, needle, chunk)) found.push(path);
    }
  };
  visit(root);
  return found;
}

function fileHolds(path, needle, chunk) {
  let fd;
  try {
    fd = openSync(path, "r");
  } catch {
    return false;
  }
  try {
    let carry = Buffer.alloc(0);
    for (;;) {
      const n = readSync(fd, chunk, 0, chunk.length, null);
      if (n <= 0) return false;
      const window = Buffer.concat([carry, chunk.subarray(0, n)]);
      if (window.includes(needle)) return true;
      carry = window.subarray(Math.max(0, window.length - needle.length + 1));
    }
  } finally {
    closeSync(fd);
  }
}

// Exercises the bridge once the page has loaded and writes what came back into #results,
// where the shell's window tests read it.
const invoke = (name, args) => window.__VESK__.invoke(name, args);

async function check(results, name, call) {
  try {
    const value = await call();
    results[name] = { ok: true, value };
  } catch (error) {
    results[name] = { ok: false, type: typeof error, error };
  }
}

const bytesOf = (buffer) => Array.from(new Uint8Array(buffer));

async function main() {
  const results = { bridge: typeof window.__VESK__, frozen: Object.isFrozen(window.__VESK__) };
  await check(results, 'echo', () => invoke('test_echo', { value: 42, text: 'žluťoučký kůň' }));
  await check(results, 'noArgs', () => invoke('test_echo'));
  await check(results, 'fail', () => invoke('test_fail', {}));
  await check(results, 'bytes', async () => bytesOf(await invoke('test_bytes', new Uint8Array([1, 2, 3, 250]))));
  await check(results, 'later', () => invoke('test_later', {}));
  await check(results, 'dropped', () => invoke('test_drop', {}));
  await check(results, 'unknown', () => invoke('no_such_command', {}));
  await check(results, 'acl', () => invoke('plugin:fs|write_file', { path: 'x' }));
  await check(results, 'updaterAcl', () => invoke('plugin:updater|check', {}));
  await check(results, 'progress', () => invoke('runtime_install_progress', {}));
  await check(results, 'dispatcherArgs', () => invoke('forget_vesk_session', {}));
  await check(results, 'mkdir', () => invoke('plugin:fs|mkdir', { path: 'backgrounds', options: { baseDir: 14, recursive: true } }));
  await check(results, 'readDir', () => invoke('plugin:fs|read_dir', { path: 'backgrounds', options: { baseDir: 14 } }));
  await check(results, 'readFile', async () =>
    bytesOf(await invoke('plugin:fs|read_file', { path: 'backgrounds/seed.bin', options: { baseDir: 14 } })));
  await check(results, 'outside', () => invoke('plugin:fs|read_file', { path: 'secret.txt', options: { baseDir: 14 } }));
  await check(results, 'dataDir', async () =>
    invoke('plugin:path|join', { paths: [await invoke('plugin:path|resolve_directory', { directory: 14 }), 'backgrounds'] }));
  const stored = localStorage.getItem('fixture.visits');
  results.previousVisits = stored === null ? 0 : Number(stored);
  localStorage.setItem('fixture.visits', String(results.previousVisits + 1));
  document.getElementById('results').textContent = JSON.stringify(results);
  document.body.dataset.done = '1';
}

main();

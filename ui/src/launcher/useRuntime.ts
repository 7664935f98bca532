// The one owner of the interface's runtime state: status, session, install progress, diagnostics,
// release and game-server documents. The native side pushes nothing, so everything is polled or asked
// for by an action; one action runs at a time and a second one is ignored, not queued.
import { useQuery } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "../api/request";
import { useToken } from "../auth/contexts";
import { gameSessionSchema, installProgressSchema, javaProbeSchema, launchCheckSchema, runtimeStatusSchema } from "../api/bridgeSchemas";
import { invokeChecked } from "../bridge";
import { PROGRESS_POLL_MS, RELEASE_POLL_MS, SERVER_POLL_MS, SESSION_POLL_MS, offlineRelease } from "./constants";
import { fetchGameServer, fetchRelease } from "./gameDocuments";
import { installedProfileReady, mergeSession, progressSample, type ProgressClock } from "./logic";
import type {
  GameSession,
  JavaProbe,
  LaunchCheck,
  ProgressSample,
  ReleaseDocument,
  Runtime,
  RuntimeStatus,
  ServerDocument,
} from "./types";
import { useLatest } from "../shared/useLatest";

const UNAVAILABLE_SERVER: ServerDocument = Object.freeze({ state: "unavailable" });

export function useRuntime(): Runtime {
  const token = useToken();
  const [status, setStatus] = useState<RuntimeStatus | null>(null);
  // The two Core API documents are polls of the query layer: a tick is skipped while a load is open.
  const releaseQuery = useQuery({
    queryKey: ["game", "release"],
    queryFn: ({ signal }) => fetchRelease(signal),
    refetchInterval: RELEASE_POLL_MS,
  });
  const serverQuery = useQuery({
    queryKey: ["game", "server"],
    queryFn: ({ signal }) => fetchGameServer(signal),
    refetchInterval: SERVER_POLL_MS,
  });
  const releaseOnline = releaseQuery.isSuccess;
  const release: ReleaseDocument = releaseQuery.isSuccess ? releaseQuery.data : offlineRelease;
  const server: ServerDocument = serverQuery.isSuccess ? serverQuery.data : UNAVAILABLE_SERVER;
  const [error, setError] = useState("");
  const [working, setWorking] = useState(false);
  const [sessionBusy, setSessionBusy] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [progress, setProgress] = useState<ProgressSample | null>(null);
  const [launchCheck, setLaunchCheck] = useState<LaunchCheck | null>(null);
  const [checkingLaunch, setCheckingLaunch] = useState(false);
  const [probe, setProbe] = useState<JavaProbe | null>(null);
  const [probing, setProbing] = useState(false);
  const [session, setSession] = useState<GameSession | null>(null);

  const guard = useRef(false);
  const alive = useRef(true);

  const installedProfile = installedProfileReady(status, release);
  const managedCindral = release.managedCindral === true;
  const sessionActive = session?.phase === "running";
  const busy = working || sessionActive || sessionBusy;

  // What `play` sends is the state of the render the click came from.
  const current = useLatest({ token, installedProfile, managedCindral });

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // Answers after the hook ended are dropped.
  const live = useCallback((update: () => void) => {
    if (alive.current) update();
  }, []);

  // The held session outside React too: an unchanged answer (most of the twice-a-second polls) is
  // dropped here, before it could schedule a render of the shell.
  const heldSession = useRef<GameSession | null>(null);
  const takeSession = useCallback((next: GameSession | null) => {
    live(() => {
      const merged = mergeSession(heldSession.current, next);
      if (merged === heldSession.current) return;
      heldSession.current = merged;
      setSession(merged);
    });
  }, [live]);

  const { refetch: refetchRelease } = releaseQuery;
  const loadRelease = useCallback(async () => {
    await refetchRelease();
  }, [refetchRelease]);

  // Every action: refused while another runs; clears the last error; always frees the guard.
  const guarded = useCallback(async (body: () => Promise<void>): Promise<boolean> => {
    if (guard.current) return false;
    guard.current = true;
    setError("");
    try {
      await body();
    } finally {
      guard.current = false;
    }
    return true;
  }, []);

  const fail = useCallback((failure: unknown) => live(() => setError(errorMessage(failure))), [live]);

  const statusAction = useCallback(
    (command: string, args: Record<string, unknown> = {}, install = false) =>
      guarded(async () => {
        setWorking(true);
        setLaunchCheck(null);
        setProbe(null);
        if (install) {
          setProgress(null);
          setInstalling(true);
        }
        try {
          const answer = await invokeChecked(command, runtimeStatusSchema, args);
          live(() => setStatus(answer));
        } catch (failure) {
          fail(failure);
          // A failed installation may still have changed the folder: show what it left.
          if (install) {
            try {
              const answer = await invokeChecked("runtime_status", runtimeStatusSchema);
              live(() => setStatus(answer));
            } catch {
              // the error of the installation stays
            }
          }
        } finally {
          live(() => {
            setWorking(false);
            if (install) setInstalling(false);
          });
        }
      }),
    [guarded, live, fail],
  );

  // Polls: session status (skipping while one is open), release, game server.
  useEffect(() => {
    let waiting = false;
    const tick = () => {
      if (waiting) return;
      waiting = true;
      invokeChecked("runtime_session_status", gameSessionSchema)
        .then(takeSession, () => undefined)
        .finally(() => {
          waiting = false;
        });
    };
    tick();
    const timer = setInterval(tick, SESSION_POLL_MS);
    return () => clearInterval(timer);
  }, [takeSession]);

  useEffect(() => {
    void statusAction("runtime_status");
  }, [statusAction]);


  // Install progress while an installation or a play runs; every answer counts, in arrival order.
  useEffect(() => {
    if (!installing) return;
    let running = true;
    let previous: ProgressClock | null = null;
    const tick = () => {
      invokeChecked("runtime_install_progress", installProgressSchema).then(
        (answer) => {
          if (!running || !alive.current) return;
          const now = performance.now();
          const sample = progressSample(previous, answer, now);
          previous = { bytes: sample.downloadedBytes, time: now };
          setProgress(sample);
        },
        () => undefined,
      );
    };
    tick();
    const timer = setInterval(tick, PROGRESS_POLL_MS);
    return () => {
      running = false;
      clearInterval(timer);
    };
  }, [installing]);

  const refresh = useCallback(async () => {
    await Promise.all([statusAction("runtime_status"), loadRelease()]);
  }, [statusAction, loadRelease]);

  const prepare = useCallback(async () => {
    await statusAction("runtime_prepare");
  }, [statusAction]);

  const install = useCallback(async () => {
    await statusAction("runtime_install", {}, true);
  }, [statusAction]);

  const saveRam = useCallback(
    async (ramMb: number) => {
      await statusAction("runtime_save_ram", { ramMb });
    },
    [statusAction],
  );

  const checkLaunch = useCallback(async () => {
    await guarded(async () => {
      setWorking(true);
      setCheckingLaunch(true);
      setLaunchCheck(null);
      setProbe(null);
      try {
        const answer = await invokeChecked("runtime_launch_check", launchCheckSchema);
        live(() => setLaunchCheck(answer));
      } catch (failure) {
        fail(failure);
      } finally {
        live(() => {
          setWorking(false);
          setCheckingLaunch(false);
        });
      }
    });
  }, [guarded, live, fail]);

  const probeJava = useCallback(async () => {
    await guarded(async () => {
      setWorking(true);
      setProbing(true);
      setProbe(null);
      try {
        const answer = await invokeChecked("runtime_java_probe", javaProbeSchema);
        live(() => setProbe(answer));
      } catch (failure) {
        fail(failure);
      } finally {
        live(() => {
          setWorking(false);
          setProbing(false);
        });
      }
    });
  }, [guarded, live, fail]);

  const sessionCommand = useCallback(
    (command: string, args: Record<string, unknown>) =>
      guarded(async () => {
        setSessionBusy(true);
        try {
          takeSession(await invokeChecked(command, gameSessionSchema, args));
        } catch (failure) {
          fail(failure);
        } finally {
          live(() => setSessionBusy(false));
        }
      }),
    [guarded, live, fail, takeSession],
  );

  const startSession = useCallback(
    async (failOnPurpose = false) => {
      await sessionCommand("runtime_session_start", { fail: failOnPurpose });
    },
    [sessionCommand],
  );

  const stopSession = useCallback(async () => {
    await sessionCommand("runtime_session_stop", {});
  }, [sessionCommand]);

  const play = useCallback(
    async (serverSlug: string): Promise<boolean> => {
      let started = false;
      await guarded(async () => {
        const chosen = current.current;
        setSessionBusy(true);
        setProgress(null);
        setInstalling(true);
        try {
          takeSession(
            await invokeChecked("runtime_play", gameSessionSchema, {
              session: chosen.token,
              installedProfile: chosen.installedProfile,
              managedCindral: chosen.managedCindral,
              serverSlug,
            }),
          );
          if (chosen.managedCindral) {
            const answer = await invokeChecked("runtime_status", runtimeStatusSchema);
            live(() => setStatus(answer));
          }
          // A play answered after the view ended starts nothing more in the window.
          live(() => {
            started = true;
          });
        } catch (failure) {
          fail(failure);
        } finally {
          live(() => {
            setSessionBusy(false);
            setInstalling(false);
          });
        }
      });
      return started;
    },
    [guarded, live, fail, takeSession, current],
  );

  return {
    status,
    server,
    release,
    releaseOnline,
    installedProfile,
    managedCindral,
    error,
    busy,
    session,
    sessionActive,
    sessionBusy,
    installing,
    progress,
    launchCheck,
    checkingLaunch,
    probe,
    probing,
    play,
    install,
    refresh,
    prepare,
    saveRam,
    checkLaunch,
    probeJava,
    startSession,
    stopSession,
  };
}

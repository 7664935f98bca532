// The one query layer of the interface. Every read and poll is a query of this client: a poll's next tick
// is skipped while its load is still in flight (a refetch never cancels or duplicates the running one),
// and a query's request is aborted when the last view using it unmounts or its key (the token) changes.
import { QueryClient, notifyManager, type QueryFunctionContext } from "@tanstack/react-query";

// Results reach the views at the end of the current task rather than on a later timer task, so a
// page whose timers stand still (a paused clock in a test, a throttled window) still shows them.
notifyManager.setScheduler((callback) => queueMicrotask(callback));

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        // The pages say themselves when to ask again; nothing is retried or refetched behind their back.
        retry: false,
        refetchOnWindowFocus: false,
        refetchOnReconnect: false,
        refetchIntervalInBackground: true,
        // A page shown again loads afresh, as it did when it was first shown. Unchanged parts of a new
        // answer keep their old records, so memoised rows and cards skip them.
        gcTime: 0,
        staleTime: 0,
      },
      mutations: { retry: false },
    },
  });
}

export const queryClient = createQueryClient();

// The abort signal of a query run, for the request function.
export function querySignal(context: QueryFunctionContext): AbortSignal {
  return context.signal;
}

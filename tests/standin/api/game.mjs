// "/game": the public release document and the game-server status (no sign-in).
import { json } from "../http.mjs";

export function registerGame(router, state) {
  router.add("GET", "/api/v1/game/release", () => json(200, state.world.release));
  router.add("GET", "/api/v1/game/server", () => json(200, state.world.gameServer));
}

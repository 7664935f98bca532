// "/workflow/recruitment": open staff positions, the player's applications and their conversations.
import { accountByToken } from "../world.mjs";
import { bearerToken, json } from "../http.mjs";

export function registerWorkflow(router, state) {
  const recruitment = () => state.world.community.recruitment;
  const signedIn = (request) => accountByToken(state.world, bearerToken(request));
  const unauthorized = () => json(401, { error: "Unauthorized" });
  const mine = (account) =>
    recruitment()
      .applications.filter((item) => item.account === account.id)
      .map(({ account: _account, ...rest }) => rest);

  router.add("GET", "/api/v1/workflow/recruitment", ({ request }) => {
    const account = signedIn(request);
    if (!account) return unauthorized();
    return json(200, { positions: recruitment().positions, applications: mine(account) });
  });

  router.add("POST", "/api/v1/workflow/recruitment", ({ request, body }) => {
    const account = signedIn(request);
    if (!account) return unauthorized();
    if (body?.action === "submit") {
      const position = recruitment().positions.find((item) => item.id === body.position);
      if (!position || !position.open) return json(409, { error: "Position is not open." });
      const answers = body.answers && typeof body.answers === "object" && !Array.isArray(body.answers) ? body.answers : null;
      if (!answers) return json(400, { error: "Answers are required." });
      for (const question of position.questions) {
        const value = answers[question.id];
        if (question.required && (typeof value !== "string" || value.trim() === "")) return json(422, { error: `Missing answer: ${question.label}` });
      }
      const application = {
        id: `app-${recruitment().nextId++}`,
        account: account.id,
        title: position.title,
        status: "Submitted",
        answers: position.questions.map((question) => ({ label: question.label, value: typeof answers[question.id] === "string" ? answers[question.id] : "" })),
        messages: [],
      };
      recruitment().applications.unshift(application);
      return json(200, { id: application.id });
    }
    if (body?.action === "message") {
      const application = recruitment().applications.find((item) => item.id === body.id && item.account === account.id);
      if (!application) return json(404, { error: "Application not found." });
      const text = typeof body.text === "string" ? body.text.trim() : "";
      if (!text) return json(400, { error: "Message is required." });
      application.messages.push({ author: account.username, text });
      return json(200, { ok: true });
    }
    return json(400, { error: "Unknown action." });
  });
}

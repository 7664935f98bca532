// "/news": the own server's articles and their pictures.
import { accountByToken } from "../world.mjs";
import { bearerToken, json } from "../http.mjs";
import { NEWS_PICTURE } from "./community-world.mjs";

export function registerNews(router, state) {
  const signedIn = (request) => accountByToken(state.world, bearerToken(request));
  const unauthorized = () => json(401, { error: "Unauthorized" });

  router.add("GET", "/api/v1/news", ({ request }) => {
    if (!signedIn(request)) return unauthorized();
    return json(200, { articles: state.world.community.news });
  });

  router.add("GET", "/api/v1/news/:id/image", ({ request, params }) => {
    if (!signedIn(request)) return unauthorized();
    const article = state.world.community.news.find((item) => item.id === params.id);
    if (!article || !article.hasImage) return json(404, { error: "Image not found." });
    return json(200, { image: article.image ?? NEWS_PICTURE });
  });
}

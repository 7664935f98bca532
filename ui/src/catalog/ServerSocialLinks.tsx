import { Globe } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { openUrl } from "../bridge";
import { errorText } from "../api/request";
import { SOCIAL_NAMES, checkedSocialUrl, socialLinks, type SocialKey } from "./socialUrl";
import type { CatalogServer } from "./types";

// Simple drawn marks for the three networks; the website uses the globe icon.
function Glyph({ kind }: { kind: SocialKey }) {
  const common = { width: 17, height: 17, viewBox: "0 0 24 24", "aria-hidden": true } as const;
  if (kind === "discord") {
    return (
      <svg {...common} fill="currentColor">
        <path d="M5 6.5C7 5.2 9 4.7 10 4.6l.6 1.2a14 14 0 0 1 2.8 0l.6-1.2c1 .1 3 .6 5 1.9 1.6 2.6 2.5 5.6 2.4 9.5-1.6 1.3-3.3 2.1-5 2.5l-1-1.6c.8-.3 1.5-.6 2.1-1.1-3.4 1.6-7.6 1.6-11 0 .6.5 1.3.8 2.1 1.1l-1 1.6c-1.7-.4-3.4-1.2-5-2.5C2.5 12.1 3.4 9.1 5 6.5Zm4.3 7.3c.9 0 1.6-.8 1.6-1.8s-.7-1.8-1.6-1.8-1.6.8-1.6 1.8.7 1.8 1.6 1.8Zm5.4 0c.9 0 1.6-.8 1.6-1.8s-.7-1.8-1.6-1.8-1.6.8-1.6 1.8.7 1.8 1.6 1.8Z" />
      </svg>
    );
  }
  if (kind === "instagram") {
    return (
      <svg {...common} fill="none" stroke="currentColor" strokeWidth={2}>
        <rect x="3.5" y="3.5" width="17" height="17" rx="5" />
        <circle cx="12" cy="12" r="4" />
        <circle cx="17.2" cy="6.8" r="0.6" fill="currentColor" />
      </svg>
    );
  }
  if (kind === "youtube") {
    return (
      <svg {...common} fill="currentColor">
        <path d="M3 8.2C3.2 6.6 4.2 5.6 5.8 5.5 7.8 5.3 9.9 5.2 12 5.2s4.2.1 6.2.3c1.6.1 2.6 1.1 2.8 2.7.2 1.3.2 2.5.2 3.8s0 2.5-.2 3.8c-.2 1.6-1.2 2.6-2.8 2.7-2 .2-4.1.3-6.2.3s-4.2-.1-6.2-.3C4.2 18.4 3.2 17.4 3 15.8 2.8 14.5 2.8 13.3 2.8 12s0-2.5.2-3.8ZM10 9v6l5.2-3L10 9Z" />
      </svg>
    );
  }
  return <Globe size={17} aria-hidden="true" />;
}

export function ServerSocialLinks({ server }: { server: CatalogServer }) {
  const [error, setError] = useState("");
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const links = socialLinks(server.links);

  const open = (url: string) => {
    setError("");
    let checked: string;
    try {
      checked = checkedSocialUrl(url);
    } catch (failure) {
      setError(errorText(failure));
      return;
    }
    openUrl(checked).catch((failure: unknown) => {
      if (mounted.current) setError(errorText(failure));
    });
  };

  return (
    <>
      <div className="wd-social">
        {links.map(({ key, url }) => (
          <button key={key} type="button" aria-label={SOCIAL_NAMES[key]} title={SOCIAL_NAMES[key]} onClick={() => open(url)}>
            <Glyph kind={key} />
          </button>
        ))}
      </div>
      {error ? (
        <p className="wd-social-error" role="alert">
          {error}
        </p>
      ) : null}
    </>
  );
}

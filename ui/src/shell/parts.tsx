import type { ReactNode } from "react";

export function PageTitle({ title }: { title: string }) {
  return (
    <div className="page-title">
      <h1>{title}</h1>
    </div>
  );
}

export function DataRow({ label, value }: { label: ReactNode; value: ReactNode }) {
  return (
    <div className="data-row">
      <span>{label}</span>
      <strong>{value}</strong>
    </div>
  );
}

// The avatar picture, else the name's first letter in upper case, else a dash.
export function AvatarContent({ picture, name }: { picture: string; name: string }) {
  if (picture) return <img src={picture} alt="" />;
  const letter = name.trim().charAt(0).toUpperCase();
  return <>{letter || "—"}</>;
}

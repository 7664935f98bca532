// The partner portal page: a server owner's servers and invitations.
import { PartnerModePortal } from "./PartnerModePortal";
import "./partner.css";

export interface PartnerPortalProps {
  back: () => void;
  startRegistration?: boolean;
}

export function PartnerPortal({ back, startRegistration = false }: PartnerPortalProps) {
  return <PartnerModePortal back={back} startRegistration={startRegistration} />;
}

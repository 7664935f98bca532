// The partner portal page: a server owner's servers and invitations, or, in administration mode, the
// platform's registry, release review, reports and audit history. Both modes share the portal frame.
import { AdminPortal, PartnerModePortal } from "./features";

export interface PartnerPortalProps {
  back: () => void;
  adminMode?: boolean;
  startRegistration?: boolean;
}

export function PartnerPortal({ back, adminMode = false, startRegistration = false }: PartnerPortalProps) {
  return adminMode ? <AdminPortal back={back} /> : <PartnerModePortal back={back} startRegistration={startRegistration} />;
}

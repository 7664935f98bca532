// Microsoft's four-square logo, drawn inline so no picture file is needed.
const logo =
  "data:image/svg+xml," +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" width="21" height="21" viewBox="0 0 21 21">' +
      '<rect x="1" y="1" width="9" height="9" fill="#f25022"/><rect x="11" y="1" width="9" height="9" fill="#7fba00"/>' +
      '<rect x="1" y="11" width="9" height="9" fill="#00a4ef"/><rect x="11" y="11" width="9" height="9" fill="#ffb900"/></svg>',
  );

export const microsoftLogo = logo;

export function MicrosoftLogo() {
  return <img src={microsoftLogo} width={21} height={21} alt="" />;
}

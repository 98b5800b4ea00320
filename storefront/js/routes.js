// The storefront's addresses: "#/<page>/<argument>", the argument
// URI-encoded. parseRoute() gives {page, value}, or null when the argument
// is not valid URI encoding (a link cut short or mistyped).

export function parseRoute(hash) {
  const [, page = '', argument] = /^#\/([a-z]+)\/?(.*)$/.exec(hash) || [];
  try {
    return { page, value: argument === undefined ? '' : decodeURIComponent(argument) };
  } catch {
    return null;
  }
}

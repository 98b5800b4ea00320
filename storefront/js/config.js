// The shop's settings: config/shop.conf, read over HTTP. One setting a line,
// "NAME = value" (blanks around the equals sign optional, carriage returns
// ignored); lines starting with # and lines without "=" are skipped.
// loadConfig() resolves to {ok, settings, message}; it never throws.

export function parseConfig(text) {
  const settings = {};
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.replace(/\r$/, '');
    if (line.startsWith('#')) continue;
    const equals = line.indexOf('=');
    if (equals < 0) continue;
    settings[line.slice(0, equals).trim()] = line.slice(equals + 1).trim();
  }
  return settings;
}

// The database directory must be an absolute path of the server (POSIX or
// Windows); the program expects it to end in a separator.
export function databaseDirectory(value) {
  if (!value || !/^(\/|[A-Za-z]:[\\/]|\\\\)/.test(value)) return null;
  return /[\\/]$/.test(value) ? value : value + (value.includes('\\') ? '\\' : '/');
}

export async function loadConfig() {
  let response;
  try {
    response = await fetch('config/shop.conf', { cache: 'no-store' });
  } catch {
    return { ok: false, message: 'The shop cannot be reached right now. Please try again later.' };
  }
  if (!response.ok)
    return { ok: false, message: `The shop's settings could not be read (HTTP ${response.status}).` };
  const settings = parseConfig(await response.text());
  if (!settings.CGISCRIPT || !databaseDirectory(settings.DATABASE))
    return {
      ok: false, settings,
      message: 'The shop is not set up yet: its settings need the address of the shop program ' +
               'and the full path of its database directory.',
    };
  settings.DATABASE = databaseDirectory(settings.DATABASE);
  return { ok: true, settings };
}

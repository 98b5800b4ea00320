// Requests to the shop program. A request is a POST of text lines: two lines
// the program ignores, the database directory, the command, its arguments.
// The answer starts with two banner lines; then comes the command's result,
// whose first line is "Ok" on success.
//
// send() never throws: it resolves to {ok, lines, message}. `lines` holds the
// result lines after the banners (line ends removed, the final empty line
// dropped); on failure `message` says in plain words what went wrong, for
// the customer. Every argument is checked first: a value that would break
// the line protocol (a line break, or the list end mark) is refused, never
// cut or changed.

export const END_MARK = "<THAT'S EOF>";

export function checkLine(value) {
  if (/[\r\n]/.test(value)) return 'A field may not contain a line break.';
  if (value === END_MARK) return `"${END_MARK}" cannot be used as a value.`;
  return null;
}

const PLAIN_WORDS = [
  [/^Illegal name or password$/, () => 'The user name or the password is wrong.'],
  [/^User (.*) already exists$/, (m) => `The user name "${m[1]}" is taken; please choose another one.`],
  [/^Illegal password$/, () => 'The password is wrong.'],
  [/^Credit card number did not pass/, () => 'The card number is not valid. Please check it.'],
  [/^Unknown user (.*)$/, (m) => `There is no account "${m[1]}". Please log in again.`],
  [/^User (.*) not found$/, (m) => `There is no account "${m[1]}".`],
  [/^Order (\d+) not found for update$/, (m) => `Order ${m[1]} no longer exists.`],
  [/^Wrong number of items$/, () => 'The order did not arrive complete. Please try again.'],
  [/^Too many items/, () => 'The basket holds more lines than the shop takes in one order.'],
  [/^Too many pairs/, () => 'Too many details for one account.'],
  [/^Could not write to directory/, () =>
    'The shop cannot write to its database. The merchant needs to check the database directory and its permissions.'],
  [/^Could not read from file/, () =>
    'The catalogue cannot be read. The merchant needs to check the catalogue table and its permissions.'],
  [/^Could not lock file/, () => 'The shop is busy. Please try again in a moment.'],
  [/^Could not found any items|^Could not find any items/, () => 'There are no items here.'],
  [/^(SMTP server|Recipient) not allowed/, () => 'The shop may not send mail with its present settings.'],
  [/SMTP|^Could not open connection|send failed/i, () =>
    'The order mail could not be sent to the merchant.'],
  [/^Unknown mail type/, () => 'The shop\'s mail settings are wrong (MAIL_TYPE is plain or pgp).'],
  [/^(ERROR|ASSERT): (.*)$/, (m) => `The shop program failed: ${m[2]}`],
];

export function plainWords(firstLine) {
  for (const [pattern, words] of PLAIN_WORDS) {
    const match = pattern.exec(firstLine);
    if (match) return words(match);
  }
  return firstLine ? `The shop answered: ${firstLine}` : 'The shop gave an empty answer.';
}

export function parseAnswer(status, text) {
  const lines = text.split('\n').map((line) => line.replace(/\r$/, ''));
  if (!lines[0].startsWith('Velcora Tradewell protocol'))
    return { ok: false, lines: [], message: `The shop program did not answer (HTTP ${status}).` };
  const result = lines.slice(2);
  if (result.length && result[result.length - 1] === '') result.pop();
  if (result[0] === 'Ok') return { ok: true, lines: result };
  return { ok: false, lines: result, message: plainWords(result[0] || '') };
}

// With `endMark`, the end mark follows the arguments (a list that must not
// run on to the end of the request, such as a mail template).
export async function send(settings, command, args, { endMark = false } = {}) {
  for (const value of args) {
    const problem = checkLine(String(value));
    if (problem) return { ok: false, lines: [], message: problem };
  }
  const lines = ['Tradewell', 'storefront', settings.DATABASE, command, ...args];
  if (endMark) lines.push(END_MARK);
  const body = lines.join('\n') + '\n';
  let response;
  try {
    response = await fetch(settings.CGISCRIPT, {
      method: 'POST', body, headers: { 'Content-Type': 'text/plain' }, cache: 'no-store',
    });
  } catch {
    return { ok: false, lines: [], message: 'The shop cannot be reached right now. Please try again later.' };
  }
  return parseAnswer(response.status, await response.text());
}

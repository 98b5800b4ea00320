// What the browser sessions share: one headless Chromium, pages that reach
// nothing but loopback and report every script error, the waits and checks
// a session makes, and the layout check of a page at phone and desktop
// sizes with its screenshots.
import { chromium } from 'playwright-core';
import { mkdirSync } from 'node:fs';

export const PHONE = { width: 390, height: 844 };
export const SMALL_PHONE = { width: 360, height: 740 };
export const DESKTOP = { width: 1100, height: 800 };
const TOUCH_TARGET = 44;

export async function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// A page of `context` that may reach loopback only, with its script errors
// collected in `errors` (a session fails on any of them).
export async function openPage(context, errors) {
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  page.on('dialog', (dialog) => dialog.accept());
  page.on('pageerror', (error) => errors.push(`${page.url()}: ${error.message}`));
  await page.route((url) => url.hostname !== '127.0.0.1', (route) => route.abort());
  return page;
}

export function expectText(scope, text) {
  return scope.getByText(text, { exact: false }).first().waitFor();
}

// A request of the shop program with the given command.
export function isCommand(request, command) {
  return request.method() === 'POST' && (request.postData() || '').split('\n')[3] === command;
}

// Lets the page's requests of `command` reach the shop, but keeps the
// answers from the page: resolves `arrived` once the shop has answered one.
export async function loseAnswers(page, command) {
  let arrived;
  const answered = new Promise((resolve) => { arrived = resolve; });
  const handler = async (route) => {
    if (!isCommand(route.request(), command)) return route.fallback();
    await route.fetch();
    arrived();
  };
  await page.route('**/cgi-bin/**', handler);
  return { answered, stop: () => page.unroute('**/cgi-bin/**', handler) };
}

// Holds the page's requests of `command` until release() (then they go on).
export async function holdRequests(page, command) {
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  let arrived;
  const held = new Promise((resolve) => { arrived = resolve; });
  const handler = async (route) => {
    if (!isCommand(route.request(), command)) return route.fallback();
    arrived();
    await released;
    await route.continue();
  };
  await page.route('**/cgi-bin/**', handler);
  return { held, release: async () => { release(); await page.unroute('**/cgi-bin/**', handler); } };
}

// Controls a finger has to hit (links that stand alone included, links in
// running text not) that are lower than a touch target, and whether the
// page is wider than the screen.
async function layoutProblems(page) {
  return page.evaluate((minimum) => {
    const problems = [];
    const width = document.documentElement.clientWidth;
    if (document.documentElement.scrollWidth > width)
      problems.push(`${document.documentElement.scrollWidth} px wide on a ${width} px screen`);
    for (const element of document.querySelectorAll('button, input, select, header a, footer a, nav a, a.action, .crumbs a')) {
      const box = element.getBoundingClientRect();
      if (box.width === 0 || getComputedStyle(element).visibility === 'hidden') continue;
      if (box.height < minimum) problems.push(`${element.outerHTML.slice(0, 80)} is ${Math.round(box.height)} px high`);
      if (box.right > width + 0.5) problems.push(`${element.outerHTML.slice(0, 80)} reaches past the screen's edge`);
    }
    return problems;
  }, TOUCH_TARGET);
}

// Checks the page as it stands at phone and desktop sizes and keeps a
// screenshot of each; throws with every problem found.
export async function checkLayout(page, artifacts, name) {
  mkdirSync(artifacts, { recursive: true });
  const problems = [];
  for (const [size, viewport] of [['phone', PHONE], ['small-phone', SMALL_PHONE], ['desktop', DESKTOP]]) {
    await page.setViewportSize(viewport);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    if (size !== 'desktop') problems.push(...(await layoutProblems(page)).map((problem) => `${size}: ${problem}`));
    if (size !== 'small-phone') await page.screenshot({ path: `${artifacts}/${name}-${size}.png`, fullPage: true });
  }
  await page.setViewportSize(DESKTOP);
  if (problems.length) throw new Error(`layout of ${name}:\n  ${problems.join('\n  ')}`);
}

// Keeps a picture of every open page, for a session that failed.
export async function keepFailurePictures(browser, artifacts) {
  mkdirSync(artifacts, { recursive: true });
  let n = 0;
  for (const context of browser.contexts())
    for (const page of context.pages())
      await page.screenshot({ path: `${artifacts}/failure-${++n}.png`, fullPage: true }).catch(() => {});
}

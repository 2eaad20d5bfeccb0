// The driver the browser tests share: serves the site, starts Chromium, runs
// each case in a browser context of its own (PELKO_WEB_CASE picks the cases
// whose names hold it), and ends with one line of counts and the exit status.
'use strict';
const fs = require('fs');
const path = require('path');
const { Serve } = require('./static_server');
const { LaunchChromium } = require('./chromium');

// label names the test in its last line; routes are the server's folders;
// scratch is the test's own folder (removed when every case passed);
// started({ baseUrl, browser }) is called before the first case, finished()
// after the last, for the figures a test prints.
async function RunCases({ label, cases, routes, scratch, started, finished = () => {} }) {
  const server = await Serve(routes, 0);
  const baseUrl = `http://127.0.0.1:${server.address().port}/`;
  const browser = await LaunchChromium(path.join(scratch, 'profile'));
  started({ baseUrl, browser });
  let failed = 0;
  let passed = 0;
  const only = process.env.PELKO_WEB_CASE || '';
  for (const [name, run] of Object.entries(cases)) {
    if (only && !name.includes(only)) continue;
    const context = await browser.createBrowserContext();
    try {
      await run(context);
      ++passed;
      console.log('ok   ' + name);
    } catch (error) {
      ++failed;
      console.log('FAIL ' + name + ': ' + error.message);
    } finally {
      await context.close();
    }
  }
  await browser.close();
  server.close();
  finished();
  if (!failed) fs.rmSync(scratch, { recursive: true, force: true });
  console.log(`${label}: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

// The page's own status: window.pelko's field or expression.
function Status(page, expression) {
  return page.evaluate('window.pelko.' + expression);
}

// Fails with every console error and page error the page gathered.
function NoProblems(page) {
  if (page.problems.length) throw new Error(page.problems.join('; '));
}

// A WaitFor(page, condition, what, timeout) that polls condition in the page
// and, after timeout (defaultTimeout unless given), fails naming what it
// waited for, with a screenshot of the page in scratch.
function MakeWaitFor(scratch, defaultTimeout) {
  let failures = 0;
  return async (page, condition, what, timeout = defaultTimeout) => {
    try {
      await page.waitForFunction(condition, { timeout, polling: 20 });
    } catch (error) {
      const picture = path.join(scratch, 'failed-' + ++failures + '.png');
      await page.screenshot({ path: picture }).catch(() => {});
      throw new Error('waited in vain for ' + what + ' (' + condition + '); the page: ' + picture);
    }
  };
}

// Runs RunCases, and ends the process with status 1 on anything it throws.
function Main(options) {
  RunCases(options).catch((error) => {
    console.error(`${options.label} test: ` + (error.stack || error));
    process.exit(1);
  });
}

module.exports = { Main, MakeWaitFor, NoProblems, Status };

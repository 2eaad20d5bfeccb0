// Starting Debian's Chromium headless for the web build's test and tools:
// the system's browser (PELKO_CHROMIUM to name another), a fresh profile,
// nothing fetched from the network by the browser itself.
'use strict';
const puppeteer = require('puppeteer-core');

function LaunchChromium(profileFolder) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--mute-audio', '--autoplay-policy=user-gesture-required',
    '--user-data-dir=' + profileFolder];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root has no sandbox
  return puppeteer.launch({ executablePath: process.env.PELKO_CHROMIUM || '/usr/bin/chromium', headless: true, args,
    protocolTimeout: 240000 });
}

// A phone held upright: 390 x 844 CSS pixels at 3 device pixels each, touch.
const kPhone = { viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' };

module.exports = { LaunchChromium, kPhone };

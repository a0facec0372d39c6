#!/usr/bin/python3
"""Measures the browser page in headless Chromium: its size, the time from
opening it to the first result on the page, and the time of a later run.
Not a test; prints the figures and says whether they meet the targets.

    bench/web.py [build/web/cubicfit.html]

Needs Debian's chromium, chromium-driver and python3-selenium, and the web
workflow's page (cmake --workflow --preset web).
"""
import os
import pathlib
import statistics
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

root = pathlib.Path(__file__).resolve().parent.parent
page = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else root / "build" / "web" / "cubicfit.html")
targets = {"size": 400 * 1000, "first": 300.0, "later": 20.0}   # bytes, ms, ms

options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for argument in ("--headless=new", "--no-sandbox", "--disable-gpu"):
    options.add_argument(argument)
driver = webdriver.Chrome(options=options, service=Service("/usr/bin/chromedriver"))
try:
    firsts = []
    for _ in range(5):
        driver.get("about:blank")
        driver.get(page.as_uri())
        firsts.append(driver.execute_async_script("""
            const done = arguments[0];
            const poll = () => window.cubicfitFirstResult === undefined
                ? setTimeout(poll, 5) : done(window.cubicfitFirstResult);
            poll();"""))
    # A run through the page's button, as a user makes it: the program
    # and everything it shows.
    later = driver.execute_async_script("""
        const done = arguments[0];
        const times = [];
        const once = () => {
          const runs = window.cubicfitRuns;
          const start = performance.now();
          document.getElementById('run').click();
          const wait = () => window.cubicfitRuns > runs
              ? (times.push(performance.now() - start), times.length < 20 ? once() : done(times))
              : setTimeout(wait, 0);
          wait();
        };
        once();""")
finally:
    driver.quit()

figures = {"size": os.path.getsize(page), "first": statistics.median(firsts),
           "later": statistics.median(later)}
print(f"page size:            {figures['size']:8d} bytes (target at most {targets['size']})")
print(f"opening to result:    {figures['first']:8.1f} ms median of 5 (target at most {targets['first']:.0f})")
print(f"a later run, shown:   {figures['later']:8.1f} ms median of 20 (target at most {targets['later']:.0f})")
missed = [name for name in targets if figures[name] > targets[name]]
print("all targets met" if not missed else "missed: " + ", ".join(missed))
sys.exit(1 if missed else 0)

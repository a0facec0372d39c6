#!/usr/bin/env python3
"""The browser page, opened from disk in headless Chromium.

    test_page.py PAGE SOURCE_DIR SCREENSHOT

Drives Debian's Chromium through chromedriver (python3-selenium) with no
network: the page's program must give the bytes, status and messages
worked out for each case (the comparison under node checks the same
program against the native one on a whole corpus); the page must show
the report, the plot and the
points, save both files with the program's bytes (CRLF on request),
explain a failure, and make no network request.  SCREENSHOT is where the
page, as a Japanese user first sees it, is saved.
"""
import base64
import json
import os
import pathlib
import shutil
import sys
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

PAGE, SOURCE, SCREENSHOT = sys.argv[1:4]
del sys.argv[1:4]

EXAMPLE = pathlib.Path(SOURCE, "examples", "korvanel.dat").read_bytes()
CUBIC = b"1 0.7890625 0.625 0.25 -0.5 -2\n" \
        b"150 149.875 149.390625 147.4375 144.328125 140.25\n" \
        b"0 0.125 0.25 0.5 0.75 1\n"
EXPECTED = pathlib.Path(SOURCE, "tests", "runs", "example")
EXAMPLE_REPORT = EXPECTED.joinpath("output_curve.utf8").read_text(encoding="utf-8").encode("cp932")
EXAMPLE_SHAPE = EXPECTED.joinpath("output_shape.dat").read_bytes()


def sjis(text):
    return text.encode("cp932")


def echo(*lines):
    """The report's echo sections for the x, y and t value lines."""
    return b"".join(sjis(f"ベクトル{name}は次の通りです\n") + line.encode("ascii")
                    for name, line in zip("xyt", lines))


ZEROS = " 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t\n"
UNREADABLE = sjis("データが読み込めません : korvanel.dat \n")
NAN_FORMULA = sjis("最小2乗近似式はy=") + b"  nan x^3 -   nan x^2 -   nan x^1 -   nan x^0 \n"
# Each data file the page is given, by what a user might have saved, with
# the status, standard output, report and shape file worked out by hand.
CASES = {
    "short data": (b"1 2 3 4 5 6\n7 8 9\n", 1, UNREADABLE,
                   echo(" 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t\n",
                        " 7.00\t 8.00\t 9.00\t 0.00\t 0.00\t 0.00\t\n", ZEROS), b""),
    "unreadable data": (b"1,2,3,4,5,6\n7,8,9,10,11,12\n0,0.2,0.4,0.6,0.8,1\n", 1, UNREADABLE,
                        echo(" 1.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t\n", ZEROS, ZEROS), b""),
    "UTF-8 with a byte-order mark": (b"\xef\xbb\xbf" + EXAMPLE, 0, b"", EXAMPLE_REPORT, EXAMPLE_SHAPE),
    "UTF-16 with a byte-order mark (Notepad's Unicode)":
        (b"\xff\xfe" + EXAMPLE.decode("ascii").encode("utf-16-le"), 1, UNREADABLE,
         echo(ZEROS, ZEROS, ZEROS), b""),
    # The second pivot of both fits is exactly zero: one warning a fit,
    # and every coefficient and point not a number.
    "six equal t": (b"1 2 3 4 5 6\n6 5 4 3 2 1\n1 1 1 1 1 1\n", 0,
                    2 * sjis("入力した行列は正則ではない!!\n"),
                    echo(" 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t\n",
                         " 6.00\t 5.00\t 4.00\t 3.00\t 2.00\t 1.00\t\n",
                         " 1.00\t 1.00\t 1.00\t 1.00\t 1.00\t 1.00\t\n") + 2 * NAN_FORMULA,
                    21 * b"nan\tnan\n"),
}


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.downloads = tempfile.mkdtemp()
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--lang=ja", "--window-size=1000,1400"):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {"intl.accept_languages": "ja"})
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
        service = Service(executable_path="/usr/bin/chromedriver")
        cls.driver = webdriver.Chrome(options=options, service=service)
        cls.driver.set_script_timeout(30)
        cls.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": cls.downloads})
        cls.driver.get(pathlib.Path(PAGE).resolve().as_uri())
        cls.wait_for_result(cls)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def wait_for_result(self):
        WebDriverWait(self.driver, 30).until(
            lambda d: d.execute_script("return window.cubicfitFirstResult !== undefined"))

    def run_in_page(self, data):
        """window.cubicfit.run on `data`, its fields as bytes (None: no file)."""
        result = self.driver.execute_async_script("""
            const done = arguments[1];
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const b64 = (u) => u === null ? null : btoa(String.fromCharCode(...u));
            window.cubicfit.run(bytes).then(
                (r) => done({status: r.status, stdout: b64(r.stdout),
                             report: b64(r.report), shape: b64(r.shape)}),
                (e) => done({error: String(e)}));
            """, base64.b64encode(data).decode("ascii"))
        self.assertNotIn("error", result)
        unb64 = lambda v: None if v is None else base64.b64decode(v)
        return result["status"], unb64(result["stdout"]), unb64(result["report"]), unb64(result["shape"])

    def open_file(self, name, data):
        path = pathlib.Path(self.downloads, "input", name)
        path.parent.mkdir(exist_ok=True)
        path.write_bytes(data)
        self.await_run(lambda: self.driver.find_element(By.ID, "file").send_keys(str(path)))

    def run_text(self, text):
        area = self.driver.find_element(By.ID, "data")
        area.clear()
        area.send_keys(text)
        self.await_run(lambda: area.send_keys(Keys.CONTROL, Keys.ENTER))

    def await_run(self, action):
        """Does `action`, then waits until the page has shown one more run."""
        runs = self.driver.execute_script("return window.cubicfitRuns")
        action()
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script("return window.cubicfitRuns") > runs)

    def test_example_gives_the_linux_bytes_and_shows_the_report(self):
        self.assertEqual(self.run_in_page(EXAMPLE), (0, b"", EXAMPLE_REPORT, EXAMPLE_SHAPE))
        self.run_text(EXAMPLE.decode("ascii"))
        shown = self.driver.find_element(By.ID, "report").text
        self.assertIn("ベクトルxは次の通りです", shown)
        self.assertIn("最小2乗近似式はy= 0.46 x^3 -  1.68 x^2 +  6.22 x^1 -  0.02 x^0", shown)

    def test_each_file_gives_the_programs_result(self):
        for name, (data, *want) in CASES.items():
            with self.subTest(name):
                self.assertEqual(self.run_in_page(data), tuple(want))

    def test_a_failure_shows_its_message_and_what_to_do(self):
        self.open_file("korvanel.dat", CASES["UTF-16 with a byte-order mark (Notepad's Unicode)"][0])
        status = self.driver.find_element(By.ID, "status").text
        self.assertIn("終了コード 1", status)
        messages = self.driver.find_element(By.ID, "messages").text
        self.assertIn("データが読み込めません : korvanel.dat", messages)
        self.assertIn("対処：", messages)
        self.assertIn("UTF-16", messages)
        self.run_text(EXAMPLE.decode("ascii"))
        self.assertIn("終了コード 0", self.driver.find_element(By.ID, "status").text)
        self.assertEqual(self.driver.find_element(By.ID, "messages").text, "")

    def test_a_warning_is_explained(self):
        self.run_text(CASES["six equal t"][0].decode("ascii"))
        self.assertIn("警告", self.driver.find_element(By.ID, "status").text)
        messages = self.driver.find_element(By.ID, "messages").text
        self.assertEqual(messages.count("入力した行列は正則ではない!!"), 2)

    def test_plot_shows_the_samples_and_a_curve_through_the_21_points(self):
        self.run_text(EXAMPLE.decode("ascii"))
        plot = self.driver.find_element(By.CSS_SELECTOR, "#plot svg")
        dots = plot.find_elements(By.CSS_SELECTOR, "circle[data-x]")
        words = EXAMPLE.split()
        self.assertEqual([(float(d.get_attribute("data-x")), float(d.get_attribute("data-y"))) for d in dots],
                         [(float(words[i]), float(words[i + 6])) for i in range(6)])
        labels = [t.text for t in plot.find_elements(By.TAG_NAME, "text") if t.text.startswith("t=")]
        self.assertEqual(labels, ["t=0", "t=0.2", "t=0.4", "t=0.6", "t=0.8", "t=1"])
        points = [tuple(map(float, p.split(",")))
                  for p in plot.find_element(By.CSS_SELECTOR, "polyline.curve").get_attribute("points").split()]
        shape = [tuple(map(float, line.split("\t")))
                 for line in EXAMPLE_SHAPE.decode("ascii").splitlines()]
        self.assertEqual(len(points), 21)
        # Each point on screen is an affine image of its shape file point.
        (px0, py0), (px1, py1) = points[0], points[-1]
        (x0, y0), (x1, y1) = shape[0], shape[-1]
        for (px, py), (x, y) in zip(points, shape):
            self.assertAlmostEqual(px, px0 + (x - x0) * (px1 - px0) / (x1 - x0), delta=0.02)
            self.assertAlmostEqual(py, py0 + (y - y0) * (py1 - py0) / (y1 - y0), delta=0.02)
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#points tbody tr")
        self.assertEqual(len(rows), 21)
        self.assertEqual(rows[0].text.split(), ["1", "0.05", "0.288690", "0.553850"])

    def test_saved_files_have_the_programs_bytes(self):
        self.run_text(EXAMPLE.decode("ascii"))
        report, shape = EXAMPLE_REPORT, EXAMPLE_SHAPE
        crlf = self.driver.find_element(By.ID, "crlf")
        for windows in (False, True):
            if crlf.is_selected() != windows:
                crlf.click()
            for button, name, expected in (("save-report", "output_curve.dat", report),
                                           ("save-shape", "output_shape.dat", shape)):
                with self.subTest(name=name, windows=windows):
                    target = pathlib.Path(self.downloads, name)
                    if target.exists():
                        target.unlink()
                    want = expected.replace(b"\n", b"\r\n") if windows else expected
                    self.driver.find_element(By.ID, button).click()
                    # Chromium writes a download under another name and
                    # renames it when it is whole.
                    WebDriverWait(self.driver, 10).until(
                        lambda d: target.exists() and target.stat().st_size == len(want))
                    self.assertEqual(target.read_bytes(), want)
        crlf.click()

    def test_speaks_japanese_first_and_english_on_request(self):
        heading = lambda: self.driver.find_element(By.ID, "input-heading").text
        self.assertEqual(heading(), "入力：korvanel.dat")
        self.assertIn("データはどこにも送られません", self.driver.find_element(By.ID, "privacy").text)
        self.driver.find_element(By.ID, "language").click()
        try:
            self.assertEqual(heading(), "Input: korvanel.dat")
            self.assertEqual(self.driver.find_element(By.TAG_NAME, "html").get_attribute("lang"), "en")
            self.assertIn("no data leaves it", self.driver.find_element(By.ID, "privacy").text)
        finally:
            self.driver.find_element(By.ID, "language").click()
        self.assertEqual(heading(), "入力：korvanel.dat")

    def at_width(self, width):
        """Waits until the page is laid out `width` CSS pixels wide, then
        shows a run drawn for that width, which no later redraw replaces."""
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script("return window.innerWidth") == width)
        self.run_text(EXAMPLE.decode("ascii"))

    def test_fits_a_phones_width(self):
        # 360 CSS pixels: a phone, or a 720-pixel window at 200 % zoom.
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 360, "height": 800, "deviceScaleFactor": 2, "mobile": True})
        try:
            self.at_width(360)
            self.assertLessEqual(self.driver.execute_script(
                "return document.documentElement.scrollWidth"), 360)
            plot = self.driver.find_element(By.CSS_SELECTOR, "#plot svg")
            self.assertLessEqual(plot.rect["x"] + plot.rect["width"], 360)
            for control in ("data", "file", "run", "equal", "crlf", "save-report", "save-shape"):
                element = self.driver.find_element(By.ID, control)
                self.assertLessEqual(element.rect["x"] + element.rect["width"], 360, control)
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            self.at_width(1000)

    def test_every_control_has_a_label_and_takes_the_keyboard(self):
        for control in ("data", "file", "equal", "crlf"):
            labels = self.driver.find_elements(By.CSS_SELECTOR, f"label[for='{control}']")
            self.assertEqual(len(labels), 1, control)
            self.assertNotEqual(labels[0].text.strip(), "", control)
        for button in self.driver.find_elements(By.TAG_NAME, "button"):
            self.assertNotEqual(button.text.strip(), "")
        # Tab reaches the run button; Enter on it runs.
        self.driver.find_element(By.ID, "data").click()
        focused = None
        for _ in range(10):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            focused = self.driver.switch_to.active_element.get_attribute("id")
            if focused == "run":
                break
        self.assertEqual(focused, "run")
        self.await_run(lambda: ActionChains(self.driver).send_keys(Keys.ENTER).perform())

    def test_zz_no_network_request_and_a_screenshot(self):
        # Run last (by name): every request the page made so far.
        self.assertEqual(self.driver.execute_script(
            "return performance.getEntriesByType('resource').length"), 0)
        page_url = pathlib.Path(PAGE).resolve().as_uri()
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                url = message["params"]["request"]["url"]
                self.assertTrue(url == page_url or url.startswith(("blob:", "data:")), url)
        self.driver.refresh()
        self.wait_for_result()
        self.driver.find_element(By.TAG_NAME, "h1").click()
        os.makedirs(os.path.dirname(os.path.abspath(SCREENSHOT)), exist_ok=True)
        height = self.driver.execute_script("return document.getElementById('report').getBoundingClientRect().bottom + 20")
        self.driver.set_window_size(1000, int(height) + 160)
        self.driver.save_screenshot(SCREENSHOT)


if __name__ == "__main__":
    unittest.main(verbosity=2)

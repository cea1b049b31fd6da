"""What the signed-in start-up needs: the local platform with a user whose agent
runs, the app's stored session (a keyring in which the app itself saved it),
and a session of the same user for Chromium's page."""

import base64
import hashlib
import json
import os
import secrets
import shutil
import subprocess
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
NODE = ROOT / "tools/node/node_modules/.bin/node"
PLATFORM = "http://127.0.0.1:47821"
# The password the end-to-end tests' keyring is unlocked with; the copies made here are opened with it.
KEYRING_PASSWORD = b"lumaro-e2e-keyring"
CONFIGURATION = ROOT / "shell/config/client-configuration.development.json"


def _post(url, payload, headers=None, form=False):
    data = urllib.parse.urlencode(payload).encode() if form else json.dumps(payload).encode()
    kind = "application/x-www-form-urlencoded" if form else "application/json"
    request = urllib.request.Request(url, data=data, method="POST", headers={"Content-Type": kind, **(headers or {})})
    with urllib.request.urlopen(request, timeout=30) as response:
        return json.loads(response.read() or b"null")


class _NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *_args):
        return None


def _platform_answers():
    try:
        with urllib.request.urlopen(f"{PLATFORM}/v1/client/configuration", timeout=2):
            return True
    except (urllib.error.URLError, OSError):
        return False


class Platform:
    """The local platform on a fresh data file, with tokens that outlive the benchmark."""

    def __init__(self):
        if _platform_answers():
            raise RuntimeError(f"something already answers on {PLATFORM}: stop it first (the app's build talks to it)")
        self.folder = Path(tempfile.mkdtemp(prefix="lumaro-bench-platform-"))
        self.process = subprocess.Popen(
            [str(NODE), "--import", "tsx", "src/main.ts", "--port", "47821", "--data",
             str(self.folder / "platform.sqlite"), "--test-faults", "--token-ttl", "86400"],
            cwd=ROOT / "devplatform", stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(300):
            if _platform_answers():
                return
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        self.stop()
        raise RuntimeError("the local platform did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def stored_keyring(email, folder):
    """Signs the user in to the app (giving them a running agent) and keeps the keyring it saved the session in."""
    subprocess.run([str(NODE), str(Path(__file__).with_name("stored-session.mjs")), email, str(folder)], check=True,
                   env=dict(os.environ, PATH=f"{NODE.parent}:{os.environ['PATH']}"), stdout=subprocess.DEVNULL)


def browser_session(email):
    """A session of an existing user through the desktop sign-in: request, approval in the browser, exchange."""
    verifier = secrets.token_urlsafe(32)
    challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
    created = _post(f"{PLATFORM}/v1/client/auth/requests", {"challenge": challenge, "state": secrets.token_urlsafe(32)})
    opener = urllib.request.build_opener(_NoRedirect)
    approval = urllib.request.Request(
        f"{PLATFORM}/desktop/sign-in", method="POST",
        data=urllib.parse.urlencode({"request": created["request_id"], "decision": "approve", "email": email}).encode(),
        headers={"Content-Type": "application/x-www-form-urlencoded"})
    try:
        opener.open(approval, timeout=30)
    except urllib.error.HTTPError as answer:
        if answer.code != 303:
            raise
    exchange = _post(f"{PLATFORM}/v1/client/auth/requests/{created['request_id']}/exchange", {"verifier": verifier})
    key = json.loads(CONFIGURATION.read_text())["supabasePublishableKey"]
    session = _post(f"{PLATFORM}/auth/v1/verify", {"type": "email", "token_hash": exchange["token_hash"]},
                    headers={"apikey": key})
    session.setdefault("expires_at", int(time.time()) + int(session["expires_in"]))
    return session


def start_keyring(env, template, keyrings):
    """An unlocked Secret Service on the run's bus, holding a copy of the stored session's keyring."""
    shutil.copytree(template, keyrings)
    daemon = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"], env=env,
                              stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    daemon.stdin.write(KEYRING_PASSWORD)
    daemon.stdin.close()
    for _ in range(100):
        probe = subprocess.run(["gdbus", "introspect", "--session", "--dest", "org.freedesktop.secrets",
                                "--object-path", "/org/freedesktop/secrets"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        if probe.returncode == 0:
            return daemon
        time.sleep(0.1)
    daemon.kill()
    raise RuntimeError("the keyring did not start")


def stand_in_script(session):
    """The page script that answers Chromium's page as the shell would, holding the session."""
    text = Path(__file__).with_name("native-stand-in.js").read_text()
    return (text.replace("/*CONFIGURATION*/ null", CONFIGURATION.read_text().strip())
            .replace("/*SESSION*/ null", json.dumps(json.dumps(session))))

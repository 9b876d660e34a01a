#!/usr/bin/env python3
"""The workflows' Debian 12 jobs rehearsed here, as a hosted runner would
run them: each job's own steps, read from its workflow file, in order, as
root in a fresh Debian 12 root (debootstrap's minbase, the stand-in for
the debian:12 container), on a shallow checkout of the committed HEAD (the
uncommitted changes carried over) whose workspace belongs to another user
(uid 1001, the runner's), with no network but Debian's mirror.

    workflow_rehearsal.py [--work DIR] [--cache DIR] [--keep]

The runs, one after the other:
  1. build.yml's build job with no tag and the repository variable
     QUORVEL_MAINTAINER set, as a packager sets it: every step must pass,
     and each artifact must hold files.
  2. linux-tests.yml's linux job, in another fresh root, on run 1's dist
     artifact: the .debs installed, the tarballs unpacked and run.
  3. release.yml's publish check (packaging/publishable.sh) over run 1's
     dist artifact, with run 2's record and the one the Windows job would
     write of the windows artifact's zips.
  4. build.yml's build job with a tag and no QUORVEL_MAINTAINER: it must
     stop with an error that names the variable before it checks out.

Steps run as the runner runs a container's: `run` with `bash -e` (or the
step's shell) in $GITHUB_WORKSPACE, with the job's and the step's env,
GITHUB_ENV honoured, and their expressions evaluated from the inputs and
the variables above; `if:` is evaluated where it is `inputs.NAME == ''`,
`!= ''`, `success()` or `failure()`. `uses:` has stand-ins for
actions/checkout (the shallow clone, given to uid 1001), actions/upload-
artifact (its path must hold files, as if-no-files-found: error says) and
actions/download-artifact. Anything else the rehearsal does not know fails
it, so that it cannot drift from the files.

The base root is made once with debootstrap and kept as a tarball in the
cache (/var/cache/quorvel by default), with apt's downloaded packages, so
that a rerun downloads nothing again; each run unpacks a fresh copy. It
needs root (status 77 without), debootstrap and python3-yaml
(tests/setup.sh installs both).
"""
import argparse
import fcntl
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

import yaml

ROOT_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WORKFLOWS = os.path.join(ROOT_DIR, ".github", "workflows")
SUITE = "bookworm"
MIRROR = os.environ.get("QUORVEL_DEBIAN_MIRROR", "http://deb.debian.org/debian")
SECURITY = os.environ.get("QUORVEL_DEBIAN_SECURITY", "http://deb.debian.org/debian-security")
RUNNER_UID = 1001
PACKAGER = "Quorvel Packager <packager@example.org>"
# Inside the container, as the runner lays it out.
WORK = "/__w"
WORKSPACE = WORK + "/quorvel/quorvel"
TEMP = WORK + "/_temp"
PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# The debian:12 image's sources.
SOURCES = f"""Types: deb
URIs: {MIRROR}
Suites: {SUITE} {SUITE}-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: {SECURITY}
Suites: {SUITE}-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
"""



_private_mounts = None


def private_mounts():
    """Whether a mount namespace of its own can keep the steps' mounts
    private here: not inside a chroot, whose "/" is no mount point."""
    global _private_mounts
    if _private_mounts is None:
        _private_mounts = subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "true"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    return _private_mounts

class Failed(Exception):
    pass


def log(text):
    print(text, flush=True)


def run(command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


# -- The base root, made once -------------------------------------------

def base_tarball(cache):
    os.makedirs(cache, exist_ok=True)
    tarball = os.path.join(cache, f"debian-12-minbase-{SUITE}.tar")
    with open(tarball + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(tarball):
            return tarball
        log(f"-- debootstrap --variant=minbase {SUITE} (once, into {tarball})")
        made = tempfile.mkdtemp(prefix="quorvel-debootstrap.", dir=cache)
        try:
            run(["debootstrap", "--variant=minbase", SUITE, made, MIRROR], stdout=subprocess.DEVNULL)
            # As the image is: its sources, and no package lists or packages.
            os.remove(os.path.join(made, "etc/apt/sources.list"))
            with open(os.path.join(made, "etc/apt/sources.list.d/debian.sources"), "w") as f:
                f.write(SOURCES)
            for sub in ("var/lib/apt/lists", "var/cache/apt/archives"):
                for entry in os.listdir(os.path.join(made, sub)):
                    path = os.path.join(made, sub, entry)
                    if os.path.isfile(path):
                        os.remove(path)
            run(["tar", "-C", made, "--numeric-owner", "-cf", tarball + ".part", "."])
            os.rename(tarball + ".part", tarball)
        finally:
            shutil.rmtree(made, ignore_errors=True)
    return tarball


# -- The checkout --------------------------------------------------------

def shallow_checkout(into):
    """git clone --depth 1 of the committed HEAD, the uncommitted changes
    carried over."""
    git = ["git", "-c", f"safe.directory={ROOT_DIR}", "-C", ROOT_DIR]
    run(["git", "-c", f"safe.directory={ROOT_DIR}", "clone", "-q", "--depth", "1",
         "file://" + ROOT_DIR, into])
    files = subprocess.run(git + ["ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                           check=True, capture_output=True).stdout
    pack = subprocess.Popen(["tar", "-C", ROOT_DIR, "--null", "-T", "-", "--ignore-failed-read",
                             "-cf", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    unpack = subprocess.Popen(["tar", "-C", into, "-xf", "-"], stdin=pack.stdout)
    pack.stdin.write(files)
    pack.stdin.close()
    pack.stdout.close()
    if unpack.wait() or pack.wait() not in (0, 1):
        raise Failed("could not carry the uncommitted changes over")


# -- A job ---------------------------------------------------------------

EXPRESSION = re.compile(r"\$\{\{\s*(.*?)\s*\}\}")


class Job:
    def __init__(self, workflow, job, inputs, variables, work, cache, tarball, checkout, artifacts):
        with open(os.path.join(WORKFLOWS, workflow)) as f:
            self.definition = yaml.safe_load(f)["jobs"][job]
        self.name = f"{workflow} {job}"
        self.inputs = inputs
        self.vars = variables
        self.work, self.cache, self.tarball = work, cache, tarball
        self.checkout, self.artifacts = checkout, artifacts
        self.failed = False
        self.output = []

    def value(self, expression):
        """One expression of the forms the workflows use here."""
        match = re.fullmatch(r"(inputs|vars)\.([A-Za-z_][\w-]*)", expression)
        if match:
            context = self.inputs if match[1] == "inputs" else self.vars
            if match[1] == "inputs" and match[2] not in context:
                raise Failed(f"{self.name}: no input {match[2]}")
            return context.get(match[2], "")
        match = re.fullmatch(r"(inputs|vars)\.([\w-]+)\s*(==|!=)\s*''", expression)
        if match:
            empty = self.value(f"{match[1]}.{match[2]}") == ""
            return empty if match[3] == "==" else not empty
        if expression == "success()":
            return not self.failed
        if expression == "failure()":
            return self.failed
        raise Failed(f"{self.name}: the rehearsal knows no expression '{expression}'")

    def text(self, value):
        return EXPRESSION.sub(lambda m: str(self.value(m[1])), str(value))

    def condition(self, step):
        if "if" not in step:
            return not self.failed
        expression = EXPRESSION.sub(lambda m: m[1], str(step["if"]).strip())
        result = self.value(expression)
        if expression not in ("success()", "failure()") and self.failed:
            return False  # success() && ...
        return result

    def in_root(self, script, env, cwd, shell, timeout):
        """Runs `script` in the fresh root as root, in a mount and process
        namespace of its own (its processes end with it)."""
        with open(os.path.join(self.host_temp, "step.sh"), "w") as f:
            f.write(script)
        command = {"bash": "bash --noprofile --norc -eo pipefail",
                   "sh": "sh -e", None: "bash -e"}.get(shell)
        if command is None:
            raise Failed(f"{self.name}: the rehearsal runs no shell '{shell}'")
        assignments = " ".join(shlex.quote(f"{k}={v}") for k, v in env.items())
        root = shlex.quote(self.root)
        setup = (
            f"mount -t proc proc {root}/proc && mount --rbind /dev {root}/dev"
            f" && mount --bind {shlex.quote(self.host_work)} {root}{WORK}"
            f" && mount --bind {shlex.quote(self.apt_cache)} {root}/var/cache/apt/archives"
            f" && cp /etc/resolv.conf {root}/etc/resolv.conf"
            f" && exec chroot {root} /usr/bin/env -i {assignments}"
            f" sh -c {shlex.quote('cd ' + shlex.quote(cwd) + ' && exec ' + command + ' ' + TEMP + '/step.sh')}")
        if private_mounts():
            argv = ["unshare", "--mount", "--pid", "--fork", "--propagation", "private",
                    "sh", "-c", setup]
        else:
            # Inside a chroot "/" is no mount point, so unshare cannot make the
            # mounts private: they are made and taken down by hand, as the
            # chroot's own maker does.
            mounts = " ".join(f"{root}{m}" for m in
                              (shlex.quote(WORK), "/var/cache/apt/archives", "/dev", "/proc"))
            argv = ["sh", "-c", setup.replace("&& exec chroot", "&& chroot", 1)
                    + f"; status=$?; for m in {mounts}; do umount -R -l $m 2>/dev/null; done;"
                    " exit $status"]
        process = subprocess.Popen(argv, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        self.output = []
        for line in process.stdout:
            line = line.decode(errors="replace")
            self.output.append(line)
            sys.stdout.write(line)
            if time.monotonic() > deadline:
                process.kill()
        sys.stdout.flush()
        status = process.wait()
        if time.monotonic() > deadline:
            raise subprocess.TimeoutExpired(setup, timeout)
        return status

    def prepare(self):
        # 0755, as a container's root is (mkdtemp makes 0700, which apt's
        # own user could not enter).
        self.root = tempfile.mkdtemp(prefix="root.", dir=self.work)
        os.chmod(self.root, 0o755)
        run(["tar", "-C", self.root, "--numeric-owner", "-xf", self.tarball])
        self.host_work = tempfile.mkdtemp(prefix="w.", dir=self.work)
        os.chmod(self.host_work, 0o755)
        self.host_workspace = self.host_work + WORKSPACE[len(WORK):]
        self.host_temp = self.host_work + TEMP[len(WORK):]
        os.makedirs(self.host_workspace)
        os.makedirs(self.host_temp)
        os.makedirs(os.path.join(self.root, WORK.lstrip("/")), exist_ok=True)
        os.makedirs(os.path.join(self.root, "github/home"), exist_ok=True)
        run(["chown", "-R", f"{RUNNER_UID}:{RUNNER_UID}", self.host_work])
        self.apt_cache = os.path.join(self.cache, "apt-archives")
        os.makedirs(os.path.join(self.apt_cache, "partial"), exist_ok=True)
        self.env_file = os.path.join(self.host_temp, "github_env")
        open(self.env_file, "w").close()

    def github_env(self):
        values = {}
        with open(self.env_file) as f:
            for line in f:
                if "=" in line:
                    name, value = line.rstrip("\n").split("=", 1)
                    values[name] = value
        return values

    def uses(self, step):
        action, _, version = step["uses"].partition("@")
        given = {k: self.text(v) for k, v in (step.get("with") or {}).items()}
        known = {"actions/checkout": set(),
                 "actions/upload-artifact": {"name", "path", "if-no-files-found"},
                 "actions/download-artifact": {"name", "path"}}
        if action not in known or set(given) - known[action]:
            raise Failed(f"{self.name}: no stand-in for {step['uses']} with {sorted(given)}")
        if action == "actions/checkout":
            run(["cp", "-a", self.checkout + "/.", self.host_workspace])
            run(["chown", "-R", f"{RUNNER_UID}:{RUNNER_UID}", self.host_workspace])
            return 0
        if action == "actions/upload-artifact":
            source = os.path.join(self.host_workspace, given["path"])
            files = [os.path.join(d, n) for d, _, names in os.walk(source) for n in names] \
                if os.path.isdir(source) else []
            if not files:
                if given.get("if-no-files-found", "warn") == "error":
                    log(f"Error: no files were found with the provided path: {given['path']}")
                    return 1
                return 0
            target = os.path.join(self.artifacts, given["name"])
            if os.path.exists(target):
                log(f"Error: an artifact named {given['name']} exists already")
                return 1
            shutil.copytree(source, target)
            log(f"uploaded {given['name']}: {len(files)} files")
            return 0
        source = os.path.join(self.artifacts, given["name"])
        if not os.path.isdir(source):
            log(f"Error: no artifact {given['name']}")
            return 1
        shutil.copytree(source, os.path.join(self.host_workspace, given.get("path", ".")),
                        dirs_exist_ok=True)
        return 0

    def rehearse(self, stop_before=None):
        """Runs the job's steps in order; answers the name of the step that
        failed, or None. With `stop_before` (an action), the rehearsal ends
        (a failure) when the job reaches a step that uses it."""
        self.prepare()
        job_env = {k: self.text(v) for k, v in (self.definition.get("env") or {}).items()}
        if self.definition.get("container") != "debian:12":
            raise Failed(f"{self.name}: its container is {self.definition.get('container')}, not debian:12")
        failed_step = None
        started = time.monotonic()
        for number, step in enumerate(self.definition["steps"], 1):
            name = step.get("name") or step.get("uses") or step["run"].split("\n")[0]
            if stop_before and step.get("uses", "").startswith(stop_before + "@") and not self.failed:
                raise Failed(f"{self.name}: went on to '{name}'")
            if not self.condition(step):
                log(f"-- step {number}, {name}: skipped")
                continue
            log(f"-- step {number}, {name}")
            # The step's own limit, within what is left of the job's.
            left = self.definition.get("timeout-minutes", 360) * 60 - (time.monotonic() - started)
            timeout = min(left, step.get("timeout-minutes", 360) * 60)
            if "uses" in step:
                status = self.uses(step)
            else:
                env = {"HOME": "/github/home", "PATH": PATH, "CI": "true", "GITHUB_ACTIONS": "true",
                       "GITHUB_WORKSPACE": WORKSPACE, "RUNNER_TEMP": TEMP, "RUNNER_OS": "Linux",
                       "GITHUB_ENV": TEMP + "/github_env"}
                env.update(job_env)
                env.update(self.github_env())
                env.update({k: self.text(v) for k, v in (step.get("env") or {}).items()})
                cwd = os.path.join(WORKSPACE, step.get("working-directory", "."))
                try:
                    status = self.in_root(self.text(step["run"]), env, cwd, step.get("shell"),
                                          max(timeout, 1))
                except subprocess.TimeoutExpired:
                    log(f"-- step {number}, {name}: past its time limit")
                    status = 1
            if status != 0:
                log(f"-- step {number}, {name}: failed (status {status})")
                self.failed = True
                failed_step = failed_step or name
        return failed_step

    def clean(self):
        for path in (self.root, self.host_work):
            shutil.rmtree(path, ignore_errors=True)


# -- The runs ------------------------------------------------------------

def windows_record(artifacts, into):
    """What windows-tests.yml records when its tests pass: the sums of the
    zips editions.txt names, out of the windows artifact, whose test
    programs must be there for each processor."""
    windows = os.path.join(artifacts, "windows")
    lines = []
    with open(os.path.join(windows, "editions.txt")) as f:
        for line in f:
            name, kind, _, arch, _, *packages = line.split()
            if kind != "windows":
                continue
            for program in ("quorvel_unit_tests.exe", "quorvel_launch.exe", "quorvel_fault_probe.exe"):
                if not os.path.isfile(os.path.join(windows, arch, program)):
                    raise Failed(f"the windows artifact has no {arch}/{program}")
            lines.append(subprocess.run(["sha256sum", packages[0]], cwd=windows, check=True,
                                        capture_output=True, text=True).stdout)
    if not lines:
        raise Failed("the windows artifact's editions.txt names no Windows edition")
    with open(into, "w") as f:
        f.writelines(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", default=os.path.join(ROOT_DIR, "build", "workflow-rehearsal"))
    parser.add_argument("--cache", default="/var/cache/quorvel")
    parser.add_argument("--keep", action="store_true", help="keep the roots and artifacts")
    options = parser.parse_args()
    if os.geteuid() != 0:
        print("skipped: the rehearsal makes roots and mounts in them, which needs root")
        return 77
    for tool in ("debootstrap", "unshare", "chroot"):
        if not shutil.which(tool):
            print(f"FAIL: no {tool} (tests/setup.sh installs debootstrap)")
            return 1

    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    jobs = []
    try:
        tarball = base_tarball(options.cache)
        checkout = os.path.join(options.work, "checkout")
        shallow_checkout(checkout)
        artifacts = os.path.join(options.work, "artifacts")
        os.makedirs(artifacts)

        def job(workflow, name, inputs, variables, into):
            jobs.append(Job(workflow, name, inputs, variables, options.work, options.cache,
                            tarball, checkout, into))
            return jobs[-1]

        failures = []
        started = time.monotonic()
        log("== build.yml build: no tag, the maintainer set")
        failed = job("build.yml", "build", {"tag": ""}, {"QUORVEL_MAINTAINER": PACKAGER},
                     artifacts).rehearse()
        if failed:
            failures.append(f"build.yml build: step '{failed}' failed")
        log(f"   ({time.monotonic() - started:.0f} s)")
        for name in ("dist", "windows"):
            if not os.path.isdir(os.path.join(artifacts, name)):
                failures.append(f"build.yml build: no artifact {name}")
        if not failures:
            if not options.keep:
                jobs.pop().clean()
            started = time.monotonic()
            log("== linux-tests.yml linux: the dist artifact in a clean Debian 12")
            failed = job("linux-tests.yml", "linux", {}, {}, artifacts).rehearse()
            if failed:
                failures.append(f"linux-tests.yml linux: step '{failed}' failed")
            log(f"   ({time.monotonic() - started:.0f} s)")
        if not failures:
            log("== release.yml publish: only what the tests ran")
            record = os.path.join(options.work, "windows-tested")
            windows_record(artifacts, record)
            status = subprocess.run(["bash", os.path.join(ROOT_DIR, "packaging", "publishable.sh"),
                                     os.path.join(artifacts, "dist"), record,
                                     os.path.join(artifacts, "linux-tested", "SHA256SUMS")]).returncode
            if status != 0:
                failures.append("release.yml publish: packaging/publishable.sh refused")

        started = time.monotonic()
        log("== build.yml build: a tag, no maintainer")
        refused = os.path.join(options.work, "refused-artifacts")
        os.makedirs(refused)
        version = re.search(r"project\(quorvel VERSION ([0-9.]+)",
                            open(os.path.join(ROOT_DIR, "CMakeLists.txt")).read())[1]
        try:
            tagged = job("build.yml", "build", {"tag": "v" + version}, {}, refused)
            failed = tagged.rehearse(stop_before="actions/checkout")
            if not failed:
                failures.append("build.yml build: a tag without QUORVEL_MAINTAINER passed")
            elif "QUORVEL_MAINTAINER" not in "".join(tagged.output):
                failures.append(f"build.yml build: step '{failed}' stopped a tag without a "
                                "maintainer, but did not name QUORVEL_MAINTAINER")
        except Failed as error:
            failures.append(f"{error}: a tag without QUORVEL_MAINTAINER must stop first")
        log(f"   ({time.monotonic() - started:.0f} s)")
    except Failed as error:
        failures = [str(error)]
    finally:
        if not options.keep:
            for each in jobs:
                each.clean()

    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print("workflow rehearsal: every job as on a hosted runner")
    return 0


if __name__ == "__main__":
    sys.exit(main())

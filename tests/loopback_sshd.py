"""A second host for the tests: an sshd of the test's own on 127.0.0.1, on a
free port, with a throwaway host key and client key, that lets in the user
running the tests and runs their commands with a PATH of the test's choice.
"""

import os
import pwd
import shutil
import socket
import subprocess
import tempfile
import time

TOOLS = ("sshd", "ssh", "ssh-keygen")


def find(tool):
    """Returns the absolute path of `tool`, looked for on PATH and in the
    sbin folder beside each bin folder on it, which an ordinary user's PATH
    may lack; or None."""
    dirs = os.environ.get("PATH", "").split(os.pathsep)
    dirs += [d[:-3] + "sbin" for d in dirs if d.endswith("/bin")]
    return shutil.which(tool, path=os.pathsep.join(dirs))


def missing_tools():
    """Returns the tools the second host needs that this machine lacks."""
    return [tool for tool in TOOLS if find(tool) is None]


def free_port():
    """Returns a TCP port of 127.0.0.1 that nothing listens on just now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class SecondHost:
    """An sshd that takes the name `name` in the ssh configuration file
    `self.ssh_config`: `ssh -F CONFIG NAME COMMAND` runs COMMAND there with
    `path` as its PATH, and `home`, when given, as its HOME."""

    def __init__(self, name, path, home=None):
        self.dir = tempfile.mkdtemp(prefix="sshd-")
        self.log = os.path.join(self.dir, "sshd.log")
        self.ssh_config = os.path.join(self.dir, "ssh_config")
        keygen = find("ssh-keygen")
        host_key = os.path.join(self.dir, "host_key")
        user_key = os.path.join(self.dir, "user_key")
        for key in (host_key, user_key):
            subprocess.run([keygen, "-q", "-t", "ed25519", "-N", "", "-C", "",
                            "-f", key], check=True)
        shutil.copy(user_key + ".pub",
                    os.path.join(self.dir, "authorized_keys"))
        with open(host_key + ".pub") as f:
            host_public = f.read().split()[:2]
        with open(os.path.join(self.dir, "known_hosts"), "w") as f:
            f.write(" ".join([name] + host_public) + "\n")

        port = free_port()
        user = pwd.getpwuid(os.geteuid()).pw_name
        sshd_config = os.path.join(self.dir, "sshd_config")
        with open(sshd_config, "w") as f:
            f.write(f"""\
ListenAddress 127.0.0.1
Port {port}
HostKey {host_key}
PidFile {self.dir}/sshd.pid
AuthorizedKeysFile {self.dir}/authorized_keys
AllowUsers {user}
# The keys lie in a folder under /tmp, which everyone may write to.
StrictModes no
# Tests run as root on CI machines; only the key lets anyone in.
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
PrintMotd no
SetEnv PATH={path}{" HOME=" + home if home else ""}
LogLevel VERBOSE
""")
        with open(self.ssh_config, "w") as f:
            f.write(f"""\
Host {name}
  HostName 127.0.0.1
  Port {port}
  User {user}
  IdentityFile {user_key}
  IdentitiesOnly yes
  HostKeyAlias {name}
  UserKnownHostsFile {self.dir}/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
  LogLevel ERROR
""")

        # sshd running as root separates its privileges into this folder.
        if os.geteuid() == 0:
            os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
        self.sshd = subprocess.Popen(
            [find("sshd"), "-D", "-f", sshd_config, "-E", self.log],
            stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while True:
            if self.sshd.poll() is not None:
                raise RuntimeError("sshd ended at start, status %d:\n%s"
                                   % (self.sshd.returncode, self.read_log()))
            try:
                socket.create_connection(("127.0.0.1", port), 1).close()
                break
            except OSError:
                if time.monotonic() > deadline:
                    self.close()
                    raise RuntimeError("sshd does not listen:\n"
                                       + self.read_log())
                time.sleep(0.05)

    def read_log(self):
        """Returns what sshd has logged."""
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def close(self):
        """Stops sshd and removes its files."""
        self.sshd.terminate()
        self.sshd.wait(timeout=10)
        shutil.rmtree(self.dir)

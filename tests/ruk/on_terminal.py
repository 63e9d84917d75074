"""Runs a command with a pseudo-terminal as its standard streams, as an
operator at a terminal would, and answers its question.

    on_terminal.py [--before SHELL-COMMAND] ANSWER COMMAND [ARGS...]

Once the command's output ends with "[y/N] ", SHELL-COMMAND runs (another
program changing the card while the question waits, say) and then ANSWER
and a newline are typed. Prints what the terminal showed, line ends as "\\n" and the
progress line's redraws ("\\r...") left out, then which progress lines
were drawn ("(progress drawn: Writing firmware)"), and exits with the
command's status. Waits as long as the command runs: no deadline of its own.
"""
import os
import pty
import re
import subprocess
import sys


def main():
    args = sys.argv[1:]
    before = None
    if args[:1] == ["--before"] and len(args) > 1:
        before, args = args[1], args[2:]
    if len(args) < 2:
        sys.exit(__doc__)
    answer = args[0].encode() + b"\n"
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(args[1], args[1:])
    shown = b""
    answered = False
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the command ended: the terminal is gone
            break
        if not chunk:
            break
        shown += chunk
        if not answered and shown.rstrip(b" ").endswith(b"[y/N]"):
            if before:
                subprocess.run(before, shell=True, check=False, stdin=subprocess.DEVNULL)
            os.write(fd, answer)
            answered = True
    _, status = os.waitpid(pid, 0)
    text = shown.decode("utf-8", "replace").replace("\r\n", "\n")
    drawn = sorted(set(re.findall(r"(Writing [^:\r\n]*): [0-9]+%", text)))
    # A progress line is drawn and wiped with carriage returns.
    text = "\n".join(re.sub(r".*\r", "", line) for line in text.split("\n"))
    sys.stdout.write(text)
    if drawn:
        print("(progress drawn: %s)" % ", ".join(drawn))
    sys.exit(os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()

"""Runs a command with a pseudo-terminal as its standard streams, as an
operator at a terminal would, and answers its question.

    on_terminal.py ANSWER COMMAND [ARGS...]

Once the command's output ends with "[y/N] ", ANSWER and a newline are
typed. Prints what the terminal showed, line ends as "\\n" and the
progress line's redraws ("\\r...") left out, then which progress lines
were drawn ("(progress drawn: Writing firmware)"), and exits with the
command's status. Waits as long as the command runs: no deadline of its own.
"""
import os
import pty
import re
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    answer = sys.argv[1].encode() + b"\n"
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(sys.argv[2], sys.argv[2:])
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

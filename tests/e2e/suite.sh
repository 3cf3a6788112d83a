# Shared by the suite's scripts (sourced): a private MariaDB and the
# command-server double on it, the program's deployment variables pointed at
# both, each client's program folder with a stub Update.exe that records its
# arguments, and the double's request log. Everything is stopped and removed
# on exit.
#   DRIVER, DOUBLE and SHOTS are set by the sourcing script.
root=$(cd "$(dirname "$0")/../.." && pwd)
PATH=$PATH:/usr/sbin

if ! command -v mariadbd >/dev/null; then
  [ -n "${CI:-}" ] && { echo "$(basename "$0"): mariadbd is missing" >&2; exit 1; }
  echo "$(basename "$0"): skipped: no MariaDB" >&2
  exit 77
fi

work=$(mktemp -d /tmp/mg-e2e.XXXXXX)
double_pid=""
pids=()
# shellcheck disable=SC2317 # called by the trap
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$double_pid" ]; then
    kill "$double_pid" 2>/dev/null || true
    wait "$double_pid" 2>/dev/null || true
  fi
  "$root/tools/test-server" stop "$work/db" 2>/dev/null || true
  [ -n "${MG_E2E_KEEP:-}" ] || rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

"$root/tools/test-server" start "$work/db"
set -a
# shellcheck disable=SC1091
. "$work/db/env"
set +a
"$DOUBLE" --schema "$root/tools/command-server/server-schema.sql" >"$work/double.out" 2>"$work/double.log" &
double_pid=$!
for _ in $(seq 1 150); do
  grep -q '^port ' "$work/double.out" 2>/dev/null && break
  kill -0 "$double_pid" 2>/dev/null || break
  sleep 0.2
done
port=$(sed -n 's/^port //p' "$work/double.out")
[ -n "$port" ] || fail "the command-server double did not start: $(cat "$work/double.log")"

export MG_COMMAND_SERVER="127.0.0.1:$port"
export MG_MYSQL_HOST="$MG_TEST_DB_HOST" MG_MYSQL_PORT="$MG_TEST_DB_PORT"
export MG_SIGNAL_DB_USER="$MG_TEST_DB_USER" MG_SIGNAL_DB_PASSWORD="$MG_TEST_DB_PASSWORD"
export MG_PATCH_DB_USER="$MG_TEST_DB_USER" MG_PATCH_DB_PASSWORD="$MG_TEST_DB_PASSWORD"
mkdir -p "$SHOTS"

# The double's request log as its log hook gives it: one REQUEST record per
# request, with the body and the reply as they were.
request_log() { curl -fsS "http://$MG_COMMAND_SERVER/__double/log"; }

# Each client from its own program folder, with a stub Update.exe that only
# records its arguments.
for client in member admin; do
  mkdir -p "$work/$client"
  printf '#!/bin/sh\necho "$@" >>"%s/update-args"\n' "$work/$client" >"$work/$client/Update.exe"
  chmod +x "$work/$client/Update.exe"
done

# The steps of a client's start: the disclaimer accepted, the login window
# (saved as a picture) filled in, the progress window saved, the main window.
login() { # user password client
  echo "await-form=DisclaimerForm" "click=DisclaimerForm.suiButton1" "await-form=LoginForm" \
    "png=LoginForm=$SHOTS/$3-login.png" \
    "type=LoginForm.usernameEdit=$1" "type=LoginForm.passwordEdit=$2" "click=LoginForm.loginButton" \
    "await-form=StatusForm" "png=StatusForm=$SHOTS/$3-progress.png" \
    "await-form=MainForm" "expect=MainForm.Visible=True"
}

status=0
report() {
  echo "$(basename "$0"): $*" >&2
  status=1
}

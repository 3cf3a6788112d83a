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
# Whether the process is a child of this script. A child that has ended
# leaves its number behind in pids (a client waited for, a window manager a
# step killed), and on a busy machine the number soon names another
# process, which the exit must not stop.
our_child() { # pid
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "$(cut -d ' ' -f 2 <<<"$stat")" = "$$" ]
}
# shellcheck disable=SC2317 # called by the trap
finish() {
  for pid in "${pids[@]}"; do
    if our_child "$pid"; then kill "$pid" 2>/dev/null || true; fi
  done
  if [ -n "$double_pid" ] && our_child "$double_pid"; then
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
# The double on the private server: first with the schema (fresh tables),
# again without it on the same port (a restart keeps the databases and takes
# back the live logins). It answers the rate feed too.
port=""
start_double() { # [--schema]
  local args=(--document /EUR/rss.xml "$root/tools/command-server/euro-rates.xml")
  [ "${1:-}" = --schema ] && args+=(--schema "$root/tools/command-server/server-schema.sql")
  [ -n "$port" ] && args+=(--port "$port")
  : >"$work/double.out"
  "$DOUBLE" "${args[@]}" >"$work/double.out" 2>>"$work/double.log" &
  double_pid=$!
  for _ in $(seq 1 150); do
    grep -q '^port ' "$work/double.out" 2>/dev/null && break
    kill -0 "$double_pid" 2>/dev/null || break
    sleep 0.2
  done
  port=$(sed -n 's/^port //p' "$work/double.out")
  [ -n "$port" ] || fail "the command-server double did not start: $(cat "$work/double.log")"
}
# The double killed outright, as a crash would end it.
kill_double() {
  kill -9 "$double_pid" 2>/dev/null || true
  wait "$double_pid" 2>/dev/null || true
  double_pid=""
}
start_double --schema

export MG_COMMAND_SERVER="127.0.0.1:$port"
export MG_RATE_FEED_HOST="127.0.0.1:$port"
export MG_MYSQL_HOST="$MG_TEST_DB_HOST" MG_MYSQL_PORT="$MG_TEST_DB_PORT"
export MG_SIGNAL_DB_USER="$MG_TEST_DB_USER" MG_SIGNAL_DB_PASSWORD="$MG_TEST_DB_PASSWORD"
export MG_PATCH_DB_USER="$MG_TEST_DB_USER" MG_PATCH_DB_PASSWORD="$MG_TEST_DB_PASSWORD"
mkdir -p "$SHOTS"

# The double's request log as its log hook gives it: one REQUEST record per
# request, with the body and the reply as they were.
request_log() { curl -fsS "http://$MG_COMMAND_SERVER/__double/log"; }

# Records for the next reply to one user (the double's inject hook).
inject() { # username bytes
  printf '%s' "$2" | curl -fsS -H "Content-Type: application/octet-stream" --data-binary @- \
    "http://$MG_COMMAND_SERVER/__double/inject?username=$1"
}

# A parameter list of name/value pairs, and a reply record, as the service
# writes them (every length counts bytes).
plist() { # name value ...
  local LC_ALL=C out="" n=0
  while [ $# -gt 1 ]; do
    out+=":${#1}:$1:${#2}:$2"
    n=$((n + 1))
    shift 2
  done
  printf '%s' "$n$out"
}
record() { # name value
  local LC_ALL=C
  printf 'command:%d:%svalue:%d:%sEOT:0:' "${#1}" "$1" "${#2}" "$2"
}

# Queues a notice for one user (the double's notice hook); prints its id.
notice() { # username command parameters
  printf '%s' "$3" | curl -fsS -H "Content-Type: application/octet-stream" --data-binary @- \
    "http://$MG_COMMAND_SERVER/__double/notice?username=$1&command=$2"
}

# Sets the double's reply delay (0 ends it), for one command or all.
delay_replies() { # milliseconds [command]
  curl -fsS --data-binary "" "http://$MG_COMMAND_SERVER/__double/force?delay=$1&delay_command=${2:-}"
}

# Waits until the file exists or the process ended; false when it does not.
await_file() { # file pid [seconds]
  local _
  for _ in $(seq 1 $((${3:-60} * 5))); do
    [ -e "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.2
  done
  [ -e "$1" ]
}

# A statement on the server's signal database, its rows tab-separated.
server_sql() {
  mariadb --no-defaults -h "$MG_TEST_DB_HOST" -P "$MG_TEST_DB_PORT" -u "$MG_TEST_DB_USER" \
    -p"$MG_TEST_DB_PASSWORD" -N -B -D brantor_signal_db -e "$1"
}

# Each client from its own program folder, with a stub Update.exe that only
# records its arguments, beside itself (so that a copy the program writes as
# its patch records in that program's folder).
stub() { # file [comment]
  # shellcheck disable=SC2016 # the stub expands its own variables
  printf '#!/bin/sh\n%s\necho "$@" >>"$(dirname "$0")/update-args"\n' "${2:-# the update stub}" >"$1"
  chmod +x "$1"
}
for client in member admin; do
  mkdir -p "$work/$client"
  stub "$work/$client/Update.exe"
done

# Steps are written one per line (they hold blanks) and read into arrays:
#   mapfile -t steps < <(login ...; step ...)
step() { printf '%s\n' "$@"; }

# The steps of a client's start: the disclaimer accepted, the login window
# (saved as a picture) filled in, the progress window (saved) with its
# start-up lines in order, a full bar and the window closed, the main window.
login() { # user password client
  step "await-form=DisclaimerForm" "click=DisclaimerForm.suiButton1" "await-form=LoginForm" \
    "png=LoginForm=$SHOTS/$3-login.png" \
    "type=LoginForm.usernameEdit=$1" "type=LoginForm.passwordEdit=$2" "click=LoginForm.loginButton" \
    "await-form=StatusForm" "png=StatusForm=$SHOTS/$3-progress.png" \
    "await-form=MainForm" "expect=MainForm.Visible=True" \
    "lines=StatusForm.messageEdit=Performing restructure database check...|Configuring environment (access rights) for user.|Requesting list of users logged in from server.|Requesting list of trade tickets from server.|Downloading Ticket Data...|--> All Tickets Successfully Processed.|Requesting list of trading strategies from server.|Configuration completed." \
    "expect=StatusForm.ProgressBar.Position=100" "expect=StatusForm.Visible=False"
}

# The administrator adds a pending Trend Rider buy on the first pair in the
# ticket window (more steps, a picture for one, before it is sent).
add_ticket() { # entry target stop-loss [steps]
  step "click=MainForm.ticketButton" "await-form=SignalAdminForm" "click=SignalAdminForm.addButton" \
    "await-form=AddTicketForm" "choose=AddTicketForm.strategyCB=Trend Rider" \
    "set=AddTicketForm.entryEdit.Text=$1" "set=AddTicketForm.targetEdit.Text=$2" "set=AddTicketForm.slEdit.Text=$3" \
    "click=AddTicketForm.rb3" "sleep=100" "${@:4}" "click=AddTicketForm.okButton" \
    "dialog=Ticket Successfully Added" "expect=AddTicketForm.Visible=False" \
    "click=SignalAdminForm.suiButton4" "expect=SignalAdminForm.Visible=False"
}

# The administration menus and the Log tab: shown (True) or hidden (False).
access() { # True|False
  local item
  for item in SystemSettings1 UserManager1 SignalManager1 CurrencyManager1 StrategyManager1 VersionManager1 \
    DeleteAllLocalTickets1 BroadcastEmail1 RefreshMT4EA1; do
    step "expect=MainForm.$item.Visible=$1"
  done
  step "expect=MainForm.logTB.TabVisible=$1"
}

# The program's local store: sound, and its tickets as the server has them
# (id, state, pair, entry, exit price), none lost or doubled.
check_store() { # client
  # The store in use, not a damaged one kept beside it.
  local store="$work/$1/Database/local_db.sqlite"
  [ -f "$store" ] || { report "$1: no local store"; return; }
  local integrity
  integrity=$(sqlite3 "$store" 'PRAGMA integrity_check')
  [ "$integrity" = ok ] || report "$1: the local store fails its integrity check: $integrity"
  local here there
  here=$(sqlite3 -separator ' ' "$store" \
    "select ticket_id, state, currency_pair, entry_price, ifnull(exit_price, '') from ticket_tbl order by ticket_id")
  there=$(server_sql "select t.ticket_id, elt(t.state + 1, 'PENDING', 'LIVE', 'DELETED', 'COMPLETED'), c.name,
    t.entry_price, ifnull(t.exit_price, '') from ticket_tbl t join currency_pair_tbl c using (currency_pair_id)
    order by t.ticket_id" | tr '\t' ' ')
  [ "$here" = "$there" ] || report "$1: the local tickets differ from the server's:
local:
$here
server:
$there"
}

status=0
report() {
  echo "$(basename "$0"): $*" >&2
  status=1
}

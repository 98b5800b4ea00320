#!/bin/sh
# One shop, two web servers: the shop's files on a replicated GlusterFS
# volume, served by two lighttpd instances that each mount the volume
# themselves, the way two machines would. Everything runs on this machine
# and listens on its loopback address only.
#
#   scripts/scale-out.sh start [ROOT]    sets it all up and returns
#   scripts/scale-out.sh stop [ROOT]     stops and removes all of it
#
# ROOT (default $BUILD/scale-out) holds the bricks, the servers' files and
# what stop needs. start creates the replica-3 volume $VOLUME on three
# bricks under ROOT with the option group db-workload, and mounts it at
# ROOT/shop three times: once here for the administrator and once inside each
# web server's own mount namespace, so that both servers find the shop under
# the same path through clients of their own. It puts the demo database
# directory ROOT/shop/db/ and the two sample shops on the volume, starts
# Postfix's smtp-sink on 127.0.0.1:$MAIL_PORT as the merchant's mail server,
# and serves /cgi-bin/shop and the shops' pages on 127.0.0.1:$PORT and
# 127.0.0.1:$PORT2. stop undoes everything start did, also after a start
# that failed half-way.
#
# A machine has one glusterd, which every volume's bricks ask on port 24007.
# When none runs, start starts it as the package would (state in
# /var/lib/glusterd), but bound to the loopback address that this machine's
# name resolves to; stop stops it again once no volume is left and a start
# of this script started it. Runs of the script take turns on glusterd by a
# lock file, so that several setups (tests, benchmarks) may come and go at
# once.
#
# Environment: BUILD (default build; the program is $BUILD/bin/shop),
# VOLUME (default tradewell), PORT (default 8080), PORT2 (default PORT + 1),
# MAIL_PORT (default PORT + 2). Needs root, /dev/fuse, unshare(1) and the
# Debian packages glusterfs-server, glusterfs-client, lighttpd and postfix.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
VOLUME=${VOLUME:-tradewell}
PORT=${PORT:-8080}
PORT2=${PORT2:-$((PORT + 1))}
MAIL_PORT=${MAIL_PORT:-$((PORT + 2))}
action=${1:-}
root=$(realpath -m "${2:-$BUILD/scale-out}")
shared=$root/shop

say() { echo "scale-out: $*" >&2; }
die() { say "$*"; exit 1; }

# The gluster command line, without questions.
cli() { gluster --mode=script "$@"; }

glusterd_answers() { cli volume list >/dev/null 2>&1; }

# Waits up to 15 s for the command "$@" to succeed.
wait_until() {
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ $tries -lt 150 ] || return 1
    sleep 0.1
  done
}

# A GlusterFS client that mounts the volume at ROOT/shop, without the
# kernel's attribute and name caches; its pid and log go to $1.pid, $1.log.
mount_volume() {
  glusterfs --process-name fuse --volfile-server="$host" --volfile-id="/$VOLUME" \
    --attribute-timeout=0 --entry-timeout=0 -p "$1.pid" -l "$1.log" "$shared" < /dev/null > /dev/null 2>&1
  wait_until mountpoint -q "$shared" || die "the volume could not be mounted at $shared (see $1.log)"
}

# Whether process $1 still runs (a process that ended but was not yet
# reaped by its parent does not).
runs() { [ -r "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }

# Ends the process whose pid the file $1 holds, if it still runs.
stop_pid_file() {
  [ -f "$1" ] || return 0
  pid=$(cat "$1")
  if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
    wait_until eval "! runs $pid" || kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$1"
}

# Runs of the script take turns on glusterd: `take_turn` waits for the lock
# (on descriptor 9), `end_turn` lets it go. Daemons started meanwhile must
# not keep the descriptor.
turns=/run/lock/tradewell-scale-out.lock
started_glusterd=/run/lock/tradewell-scale-out.glusterd
take_turn() { exec 9> "$turns"; flock 9; }
end_turn() { exec 9>&-; }

start_glusterd() {
  cat > "$root/glusterd.vol" <<VOL
volume management
    type mgmt/glusterd
    option working-directory /var/lib/glusterd
    option transport-type socket
    option transport.socket.bind-address $address
    option transport.socket.listen-port 24007
    option ping-timeout 0
    option event-threads 1
end-volume
VOL
  glusterd -f "$root/glusterd.vol" -p "$started_glusterd" < /dev/null > /dev/null 2>&1 9>&-
  wait_until glusterd_answers || die "glusterd did not start (see /var/log/glusterfs/glusterd.log)"
}

# glusterd, when a start of this script started it and no volume is left.
stop_glusterd_if_unused() {
  [ -f "$started_glusterd" ] || return 0
  cli volume list 2>&1 | grep -q '^No volumes present' || return 0
  stop_pid_file "$started_glusterd"
}

# Web server $1 on port $2: lighttpd in a mount namespace of its own, in
# which its own client mounts the volume at ROOT/shop, over the
# administrator's mount that the namespace starts with.
start_web_server() {
  web=$root/web$1
  conf=$(scripts/cgi-server.sh "$web" "$2" "$BUILD/bin/shop")
  rm -rf "$web/htdocs"
  ln -s "$shared" "$web/htdocs"
  echo "server.pid-file = \"$web/lighttpd.pid\"" >> "$conf"
  unshare --mount --propagation private sh -c "
    set -eu
    umount '$shared'
    $(command -v glusterfs) --process-name fuse --volfile-server='$host' --volfile-id='/$VOLUME' \
      --attribute-timeout=0 --entry-timeout=0 -p '$web/glusterfs.pid' -l '$web/glusterfs.log' '$shared'
    tries=0
    until mountpoint -q '$shared' && [ -d '$shared/db' ]; do
      tries=\$((tries + 1)); [ \$tries -lt 150 ] || exit 1; sleep 0.1
    done
    exec lighttpd -f '$conf'" < /dev/null > /dev/null 2> "$web/start.log" || die "web server $1 did not start (see $web/glusterfs.log, $web/lighttpd-error.log)"
  wait_until curl -s -o /dev/null "http://127.0.0.1:$2/" || die "web server $1 does not answer on port $2"
}

start() {
  [ ! -e "$root" ] || die "$root exists already (to stop what runs there: $0 stop $root)"
  [ -x "$BUILD/bin/shop" ] || die "$BUILD/bin/shop is missing; build it first"
  host=$(hostname)
  address=$(getent ahostsv4 "$host" | awk 'NR == 1 { print $1 }')
  case $address in
    127.*) ;;
    *) die "this machine's name '$host' must resolve to a loopback address (an /etc/hosts line '127.0.1.1 $host')" ;;
  esac
  mkdir -p "$root"
  : > "$root/.scale-out"
  # A start that fails leaves nothing behind.
  trap 'say "start failed, undoing it"; stop' EXIT
  take_turn
  glusterd_answers || start_glusterd
  ! cli volume info "$VOLUME" > /dev/null 2>&1 || die "glusterd has a volume named $VOLUME already"

  mkdir -p "$root/bricks/1" "$root/bricks/2" "$root/bricks/3"
  cli volume create "$VOLUME" replica 3 "$host:$root/bricks/1" "$host:$root/bricks/2" "$host:$root/bricks/3" \
    force >/dev/null
  echo "$VOLUME" > "$root/volume"
  # Caches of one client that another client's writes do not reach would
  # let a run read tables older than the last one wrote.
  cli volume set "$VOLUME" group db-workload >/dev/null
  cli volume start "$VOLUME" >/dev/null
  end_turn

  mkdir -p "$shared" "$root/mail"
  mount_volume "$root/admin-client"
  mkdir -p "$shared/db"
  "$BUILD/bin/dbftool" import "$shared/db/items.dbf" < demo/items.csv
  for shop in sample dbfsample; do
    scripts/stage-sample-shop.sh "$shop" "$shared/$shop" "127.0.0.1:$MAIL_PORT"
  done

  smtp_sink=/usr/sbin/smtp-sink
  [ -x "$smtp_sink" ] || smtp_sink=smtp-sink
  "$smtp_sink" -u root -D "$root/mail/orders" "127.0.0.1:$MAIL_PORT" 16 \
    < /dev/null > /dev/null 2> "$root/mail/smtp-sink.log" &
  echo $! > "$root/smtp-sink.pid"

  start_web_server 1 "$PORT"
  start_web_server 2 "$PORT2"

  cat <<TEXT
The shop on volume $VOLUME, mounted at $shared, served by two web servers:

  http://127.0.0.1:$PORT/sample/index.html      http://127.0.0.1:$PORT2/sample/index.html
  http://127.0.0.1:$PORT/dbfsample/index.html   http://127.0.0.1:$PORT2/dbfsample/index.html
  http://127.0.0.1:$PORT/cgi-bin/shop           http://127.0.0.1:$PORT2/cgi-bin/shop
  (database directory ${shared}/db/)

Order mails go to smtp-sink on 127.0.0.1:$MAIL_PORT and are kept in $root/mail/orders.
Stop it all with: $0 stop $root
TEXT
  trap - EXIT
}

# Stops and removes what start left in ROOT, and only a ROOT that start made.
stop() {
  [ -e "$root/.scale-out" ] || die "nothing was started in $root"
  set +e
  for web in "$root/web1" "$root/web2"; do
    stop_pid_file "$web/lighttpd.pid"
    stop_pid_file "$web/glusterfs.pid"
  done
  stop_pid_file "$root/smtp-sink.pid"
  mountpoint -q "$shared" && umount "$shared"
  stop_pid_file "$root/admin-client.pid"
  take_turn
  if [ -f "$root/volume" ]; then
    VOLUME=$(cat "$root/volume")
    cli volume stop "$VOLUME" force >/dev/null
    cli volume delete "$VOLUME" >/dev/null
    # glusterd names each brick's log after the brick's path.
    for brick in 1 2 3; do
      rm -f "/var/log/glusterfs/bricks/$(echo "$root/bricks/$brick" | sed 's|^/||; s|/|-|g').log"
    done
  fi
  stop_glusterd_if_unused
  end_turn
  set -e
  rm -rf "$root"
}

case $action in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop [ROOT]" >&2; exit 2 ;;
esac

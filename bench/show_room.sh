#!/usr/bin/env bash
# A room of PCs for showing a screen: the console and each PC in a network namespace of its
# own, each with a veth pair into a bridge in one more namespace (IGMP snooping, the bridge its
# own querier), IPv6 off, the console's link capped at 100 Mbit/s with tbf as a classroom's is.
# Addresses: 10.77.0.1 the console, 10.77.0.11... the PCs; nothing else is reachable.
# Runs, each with the same content (bench/show_bench.cpp: 1280x800 text, a twentieth changing
# per frame at 15 fps, a new slide every 2 s, then still):
#   multicast to 1, 10 and 30 PCs              the console's bytes per second (ip -s link)
#   the same stream over TCP to 1, 10, 30 PCs  what sending each PC its own copy costs
#   30 PCs, each dropping 5 % of the packets   the repair (this kernel has no sch_netem: the PCs
#                                              drop at random themselves)
#   bench/show_room.sh NATIVE_BUILD [CHANGE_S STILL_S]
# Must run as root. Removes every namespace it made when it ends, however it ends.
set -euo pipefail
build="$1"
change_s="${2:-8}"
still_s="${3:-3}"
bench="$(cd "$build" && pwd)/bench/show_bench"
group=239.255.72.57
port=12359
prefix="cshow$$"
work="$(mktemp -d)"
pids=()

if [ "$(id -u)" -ne 0 ]; then
  echo "show_room.sh: needs root for network namespaces" >&2
  exit 1
fi

cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for ns in $(ip netns list | awk '{print $1}' | grep "^$prefix" || true); do
    ip netns del "$ns"
  done
  rm -rf "$work"
}
trap cleanup EXIT

new_namespace() {
  ip netns add "$1"
  ip netns exec "$1" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 \
    net.ipv6.conf.default.disable_ipv6=1
  ip -n "$1" link set lo up
}

# One host: a namespace, its veth into the bridge, its address, multicast through its veth.
add_host() { # add_host NAMESPACE BRIDGE_PORT ADDRESS
  new_namespace "$1"
  ip link add eth0 netns "$1" type veth peer name "$2" netns "${prefix}br"
  ip -n "$1" addr add "$3/24" dev eth0
  ip -n "$1" link set eth0 up
  ip -n "$1" route add 224.0.0.0/4 dev eth0
  ip -n "${prefix}br" link set "$2" master br0 up
}

build_room() { # build_room PCS
  new_namespace "${prefix}br"
  # IGMPv3: a version 2 query makes the PCs answer in version 2, whose report goes to the group
  # itself, so that a PC that hears another's answer keeps its own (and the bridge never lists
  # it). Asked every 2 s, answers within 1 s: a PC missing from the list is back in it soon.
  ip -n "${prefix}br" link add br0 type bridge mcast_snooping 1 mcast_querier 1 \
    mcast_igmp_version 3 mcast_query_interval 200 mcast_query_response_interval 100 \
    mcast_startup_query_interval 100 mcast_startup_query_count 3
  ip -n "${prefix}br" link set br0 up
  add_host "${prefix}s" bs 10.77.0.1
  tc -n "${prefix}s" qdisc add dev eth0 root tbf rate 100mbit burst 32kb latency 50ms
  for i in $(seq 1 "$1"); do
    add_host "${prefix}r$i" "b$i" "10.77.0.$((10 + i))"
  done
}

tear_down() {
  for ns in $(ip netns list | awk '{print $1}' | grep "^$prefix" || true); do
    ip netns del "$ns"
  done
}

sent_bytes() { # the console's transmitted bytes, as its namespace counts them
  ip -n "${prefix}s" -s link show dev eth0 | awk '/TX:/ {getline; print $1; exit}'
}

# Packets the kernel dropped for want of CPU on this machine (all its cores): the bridge
# copies each packet to every PC in software, which a real switch does in hardware.
softnet_drops() {
  local total=0 dropped
  for dropped in $(awk '{print $2}' /proc/net/softnet_stat); do
    total=$((total + 16#$dropped))
  done
  echo "$total"
}

# Waits (at most 60 s) until every PC says it listens and, for multicast, the bridge lists each
# PC's port as a member of the group; then lets the console start.
wait_for_room() { # wait_for_room DIR PCS MODE
  local tries=0 ready members
  while [ $tries -lt 600 ]; do
    ready="$(find "$1" -name 'ready.*' | wc -l)"
    members="$(bridge -n "${prefix}br" mdb show | grep -c "grp $group" || true)"
    if [ "$ready" -ge "$2" ] && { [ "$3" = tcp ] || [ "$members" -ge "$2" ]; }; then
      touch "$1/go"
      return 0
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  echo "the room was not ready after 60 s: $ready PCs listening, $members in the bridge's list" >&2
  touch "$1/go"
}

run() { # run PCS DROP [tcp]
  local pcs="$1" drop="$2" mode="${3:-}" dir
  dir="$(mktemp -d "$work/run.XXXX")"
  build_room "$pcs"
  local before drops_before load
  before="$(sent_bytes)"
  drops_before="$(softnet_drops)"
  load="$(cut -d' ' -f1 /proc/loadavg)"
  # The console runs above the PCs and the machine's other work: in a room it has a machine of
  # its own.
  ip netns exec "${prefix}s" nice -n -5 "$bench" send "$group" "$port" 10.77.0.1 "$dir" "$pcs" \
    "$change_s" "$still_s" $mode &
  local sender=$!
  pids=("$sender")
  local receivers=()
  local i
  for i in $(seq 1 "$pcs"); do
    # The PCs run below the console's priority (above): in a room each is a machine of its
    # own, here 30 of them share this machine's cores with the console.
    if [ "$mode" = tcp ]; then
      ip netns exec "${prefix}r$i" "$bench" receive "$group" "$port" "10.77.0.$((10 + i))" \
        "$dir" "pc$i" "$drop" tcp 10.77.0.1 &
    else
      ip netns exec "${prefix}r$i" "$bench" receive "$group" "$port" "10.77.0.$((10 + i))" \
        "$dir" "pc$i" "$drop" &
    fi
    receivers+=($!)
    pids+=($!)
  done
  wait_for_room "$dir" "$pcs" "$mode"
  wait "$sender"
  for pid in "${receivers[@]}"; do
    wait "$pid" || echo "a PC's receiver failed" >&2
  done
  pids=()
  local after frames
  after="$(sent_bytes)"
  frames="$(awk '/^frames/ {print $2}' "$dir/sender.log")"
  echo "-- ${mode:-multicast}, $pcs PCs, ${drop} of packets dropped by each PC"
  # Per second of the show at 15 frames a second, whatever the console's own pace was.
  awk -v b=$((after - before)) -v f="$frames" 'BEGIN {printf "console sent %d bytes (ip -s link):" \
    " %.2f Mbit/s, %.0f bytes/s at 15 fps\n", b, b * 8 * 15 / f / 1e6, b * 15 / f}'
  local shaped
  shaped="$(tc -n "${prefix}s" -s qdisc show dev eth0 |
    awk '/dropped/ {sub(",", "", $7); print $7; exit}')"
  echo "machine: load $load at the start; the console's link shaper dropped $shaped packets;" \
    "the kernel dropped $(($(softnet_drops) - drops_before)) for want of CPU"
  "$bench" summary "$dir"
  tear_down
}

echo "== Showing a screen to a room (namespaces; console link 100 Mbit/s with tbf)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for pcs in 1 10 30; do
  run "$pcs" 0
done
for pcs in 1 10 30; do
  run "$pcs" 0 tcp
done
run 30 0.05

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The headless service under a real systemd: a Debian 12 root file system
# made by mmdebstrap from Debian's archive, the project's .deb installed into
# it with apt and its unit enabled, booted with Debian's kernel and systemd as
# PID 1 in an emulated PC with an ISA parallel port at 0x378 (QEMU TCG, 2
# cores). systemd_pruef.sh checks the service inside; QEMU's port trace is
# compared with the module protocol here.
#   systemd_e2e.sh <build tree>
# The root file system (without the .deb) is kept as a tar file keyed by
# everything it is made from: in $YRN_GAST_CACHE (default
# /var/cache/yrn-win), outside any clone, so a fresh clone's CI run on the
# same machine reuses it, and linked into the build tree. A run with a cache
# downloads nothing.
set -euo pipefail
quelle=$(cd "$(dirname "$0")" && pwd)
baum=$(cd "$1" && pwd)
aus=$baum/tests/kernel/systemd
fehler() { echo "FEHLER: $*" >&2; exit 1; }

source "$quelle/../braucht.sh"
braucht qemu-system-x86_64 mmdebstrap mke2fs cpack dpkg-deb
# Extracting a root file system with its owners and installing into it
# needs root.
((EUID == 0)) || { echo "SKIP: die Prüfung unter systemd braucht root (Wurzeldateisystem)"; exit 77; }

rm -rf "$aus" && mkdir -p "$aus"
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
start=$SECONDS

# The .deb of this build.
cpack -G DEB -B "$arbeit/deb" --config "$baum/CPackConfig.cmake" >"$aus/cpack.log" 2>&1 ||
  { tail -n 20 "$aus/cpack.log"; fehler "cpack machte kein .deb"; }
deb=$(ls "$arbeit"/deb/yrn-win_*.deb)

# What the root file system holds: systemd, udev, Debian's kernel (its
# initramfs finds the virtio disk), mbpoll for the Modbus write, and what the
# .deb depends on, so apt installs it without the network (the root has no
# package lists: apt can fetch nothing).
basis=(systemd-sysv udev kmod linux-image-amd64 mbpoll procps iproute2)
abh=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/\|.*//; s/\(.*\)//; s/[[:space:]]//g' | grep -v '^$')
pakete=$(printf '%s\n' "${basis[@]}" $abh | sort -u | paste -sd, -)
# Drivers a PC with a virtio disk and a parallel port never loads stay
# out: a smaller tar, a faster image.
weg=("/usr/lib/modules/*/kernel/drivers/gpu/*" "/usr/lib/modules/*/kernel/drivers/media/*"
     "/usr/lib/modules/*/kernel/drivers/net/wireless/*" "/usr/lib/modules/*/kernel/sound/*"
     "/usr/lib/modules/*/kernel/drivers/infiniband/*" "/usr/lib/modules/*/kernel/drivers/staging/*")
dpkgopt=()
for w in "${weg[@]}"; do dpkgopt+=("--dpkgopt=path-exclude=$w"); done
schluessel=$(printf '%s\n' bookworm "$pakete" "${dpkgopt[@]}" | sha256sum | cut -c1-16)
lager=${YRN_GAST_CACHE:-/var/cache/yrn-win}
tar=$baum/systemd-gast/wurzel-$schluessel.tar
mkdir -p "$baum/systemd-gast"
if [[ ! -s $tar && -s $lager/wurzel-$schluessel.tar ]]; then
  ln -f "$lager/wurzel-$schluessel.tar" "$tar" 2>/dev/null || cp "$lager/wurzel-$schluessel.tar" "$tar"
fi
if [[ ! -s $tar ]]; then
  echo "Wurzeldateisystem $schluessel wird gebaut (mmdebstrap, Debian 12): $pakete"
  t=$SECONDS
  rm -f "$baum"/systemd-gast/wurzel-*.tar
  neu=$baum/systemd-gast/neu-$schluessel.tar  # the suffix tells mmdebstrap to write a tar
  mmdebstrap --variant=minbase --include="$pakete" "${dpkgopt[@]}" bookworm "$neu" \
    http://deb.debian.org/debian >"$aus/mmdebstrap.log" 2>&1 ||
    { tail -n 30 "$aus/mmdebstrap.log"; rm -rf "$neu"; fehler "mmdebstrap schlug fehl"; }
  mv "$neu" "$tar"
  echo "gebaut in $((SECONDS - t)) s"
  if mkdir -p "$lager" 2>/dev/null && [[ -w $lager ]]; then
    rm -f "$lager"/wurzel-*.tar
    ln -f "$tar" "$lager/wurzel-$schluessel.tar" 2>/dev/null || cp "$tar" "$lager/wurzel-$schluessel.tar"
  fi
else
  echo "Wurzeldateisystem $schluessel aus dem Zwischenspeicher"
fi

# This run's system: the cached root, the .deb installed with apt, the unit
# enabled, and the check as a unit of its own after everything else.
w=$arbeit/wurzel
mkdir "$w"
tar -C "$w" -xf "$tar"
cp "$deb" "$w/tmp/yrn-win.deb"
chroot "$w" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/yrn-win.deb \
  >"$aus/apt.log" 2>&1 || { tail -n 20 "$aus/apt.log"; fehler "apt installierte das .deb nicht"; }
rm "$w/tmp/yrn-win.deb"
[[ -f $w/usr/lib/systemd/system/yrn-win.service || -f $w/lib/systemd/system/yrn-win.service ]] ||
  fehler "das .deb brachte keine yrn-win.service"
chroot "$w" systemctl enable yrn-win.service >/dev/null 2>&1 || fehler "systemctl enable yrn-win"
install -m 755 "$quelle/systemd_pruef.sh" "$w/usr/local/sbin/yrn-pruef"
cat >"$w/etc/systemd/system/yrn-pruef.service" <<'UNIT'
[Unit]
Description=Prüfung des Dienstes yrn-win
After=multi-user.target yrn-win.service
[Service]
Type=oneshot
ExecStart=/usr/local/sbin/yrn-pruef
[Install]
WantedBy=default.target
UNIT
mkdir -p "$w/etc/systemd/system/default.target.wants"
ln -s /etc/systemd/system/yrn-pruef.service "$w/etc/systemd/system/default.target.wants/"
# The console carries the check's lines; no login prompt in between.
ln -sf /dev/null "$w/etc/systemd/system/serial-getty@ttyS0.service"
echo gast >"$w/etc/hostname"
kern=$(ls "$w"/boot/vmlinuz-* | head -n1)
initrd=$(ls "$w"/boot/initrd.img-* | head -n1)
cp "$kern" "$arbeit/vmlinuz" && cp "$initrd" "$arbeit/initrd"
mke2fs -q -t ext4 -d "$w" -F "$arbeit/wurzel.img" 3G
rm -rf "$w"
echo "Gastsystem vorbereitet in $((SECONDS - start)) s"

t=$SECONDS
set +e
timeout 900 qemu-system-x86_64 -accel tcg -cpu max -smp 2 -m 1536 -nographic -no-reboot \
  -kernel "$arbeit/vmlinuz" -initrd "$arbeit/initrd" \
  -append "console=ttyS0 root=/dev/vda rw panic=-1 quiet systemd.show_status=0" \
  -drive file="$arbeit/wurzel.img",if=virtio,format=raw,cache=unsafe \
  -device isa-parallel,chardev=lp0 -chardev null,id=lp0 \
  -d trace:parallel_ioport_write,trace:parallel_ioport_read -D "$aus/spur.log" \
  </dev/null >"$aus/konsole.log" 2>&1
rc=$?
set -e
echo "Gast lief $((SECONDS - t)) s"
# The kernel may write to the console in the middle of a line.
grep -ao "PRUEF: .*" "$aus/konsole.log" | sed 's/^PRUEF: //' || true
ergebnis=$(grep -ao "PRUEF-ENDE [0-9]*" "$aus/konsole.log" | awk '{ print $2 }' | tail -n1)
if [[ -z $ergebnis ]]; then
  tail -n 40 "$aus/konsole.log"
  fehler "der Gast meldete kein Ergebnis (QEMU endete mit $rc)"
fi
if [[ $ergebnis != 0 ]]; then
  grep -ao "PRUEF-JOURNAL: .*" "$aus/konsole.log" | tail -n 60
  fehler "Prüfung im Gast fehlgeschlagen"
fi

spur=$aus/spur.log
source "$quelle/spur_lib.sh"
vergleiche "zweite Kopie neben dem Dienst" 31 32 ""
# A0 = 5A, A1 = C3: nibbles A, 5, 3, C to module addresses 4..7 (control
# 15, 14, 13, 12), each on the lines as nibble xor 4.
soll=""
for p in "0f 0e" "0e 01" "0d 07" "0c 08"; do
  set -- $p
  soll+="W0=03 W2=$1 W0=02 W2=$2 W0=03 W0=07 "
done
vergleiche "Modbus-Schreiben aus dem Gast (A0 = 5A, A1 = C3)" 33 34 "$soll"
# The stop step after SIGKILL and after the watchdog's abort: the safe state
# A0 = 00, A1 = 00 goes out whole, every nibble (0 on the lines as 4), what
# ever the claim and the restart around it access.
soll=""
for s in 0f 0e 0d 0c; do soll+="W0=03 W2=$s W0=02 W2=04 W0=03 W0=07 "; done
enthaelt() {  # name, from marker, to marker, accesses that must come in a row
  local ist m
  for m in "$2" "$3"; do
    grep -q "parallel_ioport_write write \[SW\] addr 0x01 val $(printf '0x%02x' "$m")\$" "$spur" ||
      fehler "$1: Marke $m fehlt in der Spur"
  done
  ist=" $(abschnitt "$2" "$3" | sed -E 's/^(R[0-9])=.*/\1/' | xargs) "
  [[ $ist == *" $(echo "$4" | xargs) "* ]] || { printf 'soll darin: %s\nist: %s\n' "$4" "$ist" >&2; fehler "$1: kein sicherer Zustand in der Spur"; }
  echo "$1: sicherer Zustand in der Spur"
}
enthaelt "SIGKILL des Dienstes" 41 42 "$soll"
enthaelt "Abbruch durch den Watchdog" 43 44 "$soll"
echo "Prüfung unter systemd bestanden in $((SECONDS - start)) s"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The hardware path on a real Linux kernel: boots Debian's own kernel in an
# emulated PC with an ISA parallel port at 0x378, runs the real program there
# (gast_pruef.sh) and compares QEMU's register trace with the module protocol
# (spur_pruef.sh).
#   kernel_e2e.sh <build tree> [<kernel cache dir>]
# The kernel package is downloaded once (apt-get download) and its kernel and
# the few modules the guest needs are kept in the cache dir; a second run
# downloads nothing. YRN_KERNEL_FAELLE="haupt lp" runs only these cases in the guest.
set -euo pipefail
quelle=$(cd "$(dirname "$0")" && pwd)
baum=$(cd "$1" && pwd)
cache=${2:-$baum/kernel-gast}
aus=$baum/tests/kernel/lauf
module=(parport parport_pc ppdev lp virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev
        virtio_pci netfs fscache 9pnet 9pnet_virtio 9p)

source "$(dirname "$0")/../braucht.sh"
braucht qemu-system-x86_64
qemu=$(command -v qemu-system-x86_64)

# The kernel: the version the Debian meta package points at, unpacked once.
if [[ ! -s $cache/vmlinuz || ! -s $cache/mod/9p.ko ]]; then
  # Debian 12 names it linux-image-6.1.0-N-amd64, Debian 13 linux-image-6.12.N+deb13-amd64.
  paket=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*-amd64\)$/\1/p' | head -n1)
  [[ -n $paket ]] || { echo "FEHLER: linux-image-amd64 nennt kein Kernelpaket (apt-get update?)" >&2; exit 1; }
  rm -rf "$cache" && mkdir -p "$cache/mod"
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get download -q "$paket") >/dev/null 2>&1 ||
    { rm -rf "$tmp"; echo "FEHLER: apt-get download $paket ging nicht" >&2; exit 1; }
  dpkg-deb -x "$tmp"/*.deb "$tmp/x"
  cp "$tmp"/x/boot/vmlinuz-* "$cache/vmlinuz"
  # Debian 13 ships its modules compressed (busybox's insmod wants them
  # plain), and builds some of those Debian 12 has as modules into the kernel.
  eingebaut=$(cat "$tmp"/x/lib/modules/*/modules.builtin 2>/dev/null || true)
  for m in "${module[@]}"; do
    datei=$(find "$tmp/x/lib/modules" \( -name "$m.ko" -o -name "$m.ko.xz" \) | head -n1)
    if [[ -z $datei ]]; then
      grep -q "/$m.ko$" <<<"$eingebaut" && continue
      rm -rf "$tmp"; echo "FEHLER: Modul $m.ko fehlt in $paket" >&2; exit 1
    fi
    case $datei in
      *.xz) xz -dc "$datei" >"$cache/mod/$m.ko" ;;
      *) cp "$datei" "$cache/mod/" ;;
    esac
  done
  printf '%s\n' "${module[@]}" >"$cache/reihe"
  echo "$paket" >"$cache/paket"
  rm -rf "$tmp"
fi
echo "Kernel: $(cat "$cache/paket")"

# The initramfs: busybox, the modules, /init and where things are.
rm -rf "$aus" && mkdir -p "$aus"
ramfs=$(mktemp -d)
trap 'rm -rf "$ramfs"' EXIT
mkdir -p "$ramfs"/{bin,mod,proc,sys,dev}
cp /bin/busybox "$ramfs/bin/busybox"
cp "$cache"/mod/*.ko "$ramfs/mod/"
cp "$quelle/gast_init" "$ramfs/init"
printf 'BAUM=%q\nAUS=%q\nQUELLE=%q\nFAELLE=%q\n' "$baum" "$aus" "$quelle" "${YRN_KERNEL_FAELLE:-}" >"$ramfs/gast.conf"
(cd "$ramfs" && find . | cpio -o -H newc --quiet | gzip -1) >"$aus/initrd.gz"

# TCG, not KVM: CI machines rarely offer KVM, a nested one hung here, and the
# emulator boots this kernel in about 5 s anyway.
accel=(-accel tcg)
start=$SECONDS
set +e
timeout 900 "$qemu" "${accel[@]}" -cpu max -smp 2 -m 1536 -nographic -no-reboot \
  -kernel "$cache/vmlinuz" -initrd "$aus/initrd.gz" -append "console=ttyS0 panic=-1 quiet" \
  -device isa-parallel,chardev=lp0 -chardev null,id=lp0 \
  -virtfs local,path=/,mount_tag=wurzel,security_model=passthrough,readonly=on,multidevs=remap \
  -virtfs local,path="$aus",mount_tag=aus,security_model=passthrough,multidevs=remap \
  -d trace:parallel_ioport_write,trace:parallel_ioport_read -D "$aus/spur.log" \
  </dev/null >"$aus/konsole.log" 2>&1
rc=$?
set -e
echo "Gast lief $((SECONDS - start)) s"
if ((rc == 124)); then
  tail -n 30 "$aus/konsole.log"; tail -n 30 "$aus/gast.log" 2>/dev/null
  echo "FEHLER: der Gast wurde nach 900 s nicht fertig" >&2; exit 1
fi
if ! grep -q "GAST: bereit" "$aus/konsole.log"; then
  tail -n 30 "$aus/konsole.log"
  echo "FEHLER: QEMU startete den Gast nicht (Ende $rc); siehe $aus/konsole.log" >&2; exit 1
fi
cat "$aus/gast.log"
[[ -s $aus/ergebnis ]] || { echo "FEHLER: der Gast meldete kein Ergebnis" >&2; exit 1; }
[[ $(cat "$aus/ergebnis") == 0 ]] || { echo "FEHLER: Prüfung im Gast fehlgeschlagen" >&2; exit 1; }
"$quelle/spur_pruef.sh" "$aus"

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""pymodbus's TLS client against the program's Modbus/TCP Security server:
with the role Leser it reads and every write answers 01; with the role
Bediener it writes and reads back; with no role, an unknown role, an
expired certificate or one of another CA it gets no answer at all.

pymodbus 3.0 frames TLS without the MBAP header (its ModbusTlsFramer);
Modbus/TCP Security keeps the MBAP header inside TLS, as libmodbus through
socat and openssl s_client send it, so the client is given the MBAP framer.
Everything else is its default (certfile and keyfile, no server check).
Its asyncio client: the blocking one (ModbusTlsClient) of this release gets
no answer over TLS from any server, its select loop and the TLS records do
not meet.

Usage: tls_peer.py PORT DIRECTORY
"""
import asyncio
import sys

from pymodbus.client import AsyncModbusTlsClient
from pymodbus.pdu import ExceptionResponse

try:  # pymodbus 3.0 (Debian 12): the MBAP framer by hand, the certificate by file
    from pymodbus.framer.socket_framer import ModbusSocketFramer

    def tls_args(name):
        return {"framer": ModbusSocketFramer, "certfile": f"{VERZ}/{name}.pem", "keyfile": f"{VERZ}/{name}.key"}
except ImportError:  # pymodbus 3.7+ (Debian 13): its TLS framer keeps MBAP; the certificate in an SSL context
    def tls_args(name):
        return {"sslctx": AsyncModbusTlsClient.generate_ssl(certfile=f"{VERZ}/{name}.pem", keyfile=f"{VERZ}/{name}.key")}

PORT = int(sys.argv[1])
VERZ = sys.argv[2]
fehler = []


def pruefe(bedingung, text):
    if not bedingung:
        fehler.append(text)
        print("FEHLER:", text, flush=True)


async def kunde(name):
    c = AsyncModbusTlsClient("127.0.0.1", port=PORT, timeout=2, retries=0, reconnect_delay=0, **tls_args(name))
    await c.connect()
    return c


async def schliessen(c):
    """close() is a coroutine in pymodbus 3.0 and a plain call in 3.8."""
    r = c.close()
    if asyncio.iscoroutine(r):
        await r


async def versuch(anfrage):
    """A request; its answer, or the exception that came instead."""
    try:
        return await anfrage
    except Exception as e:  # pylint: disable=broad-except
        return e


async def ablauf():
    c = await kunde("leser")
    r = await versuch(c.read_holding_registers(0, count=2, slave=1))
    pruefe(not isinstance(r, Exception) and not r.isError() and r.registers == [0, 0], f"Leser liest nicht: {r}")
    for name, anfrage in (("Register", lambda: c.write_register(0, 0x5A, slave=1)),
                          ("Register mehrfach", lambda: c.write_registers(0, [1, 2], slave=1)),
                          ("Coil", lambda: c.write_coil(3, True, slave=1)),
                          ("Coils", lambda: c.write_coils(0, [True] * 4, slave=1))):
        r = await versuch(anfrage())
        pruefe(isinstance(r, ExceptionResponse) and r.exception_code == 1, f"Leser schreibt {name}: {r}")
    r = await versuch(c.read_holding_registers(0, count=2, slave=1))
    pruefe(not isinstance(r, Exception) and r.registers == [0, 0], f"der Leser hat etwas geändert: {r}")
    await schliessen(c)
    print("Leser: liest, jedes Schreiben ergibt Ausnahme 01", flush=True)

    c = await kunde("bediener")
    r = await versuch(c.write_registers(0, [0x5A, 0xC3], slave=1))
    pruefe(not isinstance(r, Exception) and not r.isError(), f"Bediener schreibt nicht: {r}")
    r = await versuch(c.read_input_registers(0, count=2, slave=1))
    pruefe(not isinstance(r, Exception) and r.registers == [0x5A, 0xC3], f"Bediener: Rückkopplung liest {r}")
    await schliessen(c)
    print("Bediener: schreibt A0/A1 = 5A/C3 und liest sie über die Rückkopplung", flush=True)

    for name in ("ohne_rolle", "gast", "abgelaufen", "fremd"):
        try:
            c = await kunde(name)
        except Exception:  # pylint: disable=broad-except
            continue  # no connection at all: as good
        try:
            r = await versuch(c.read_holding_registers(0, count=2, slave=1))
        except Exception as e:  # pylint: disable=broad-except  # 3.8 refuses at once without a connection
            r = e
        pruefe(isinstance(r, Exception) or r.isError(), f"{name}: bekommt eine Antwort: {r}")
        await schliessen(c)
    print("ohne Rolle, Rolle Gast, abgelaufen, fremde CA: keine Antwort", flush=True)


asyncio.run(ablauf())
print("FERTIG" if not fehler else f"{len(fehler)} Fehler", flush=True)
sys.exit(1 if fehler else 0)

// The stand-ins' control channel and logs, and the helpers tests use to drive them.
//
// Folder: every stand-in works in the folder named by the environment variable KALVOR_STANDIN_DIR
// (read once, at the stand-in's first use). Without the variable there is no channel and no log;
// Tramblex then simulates a plugged headset (all three interfaces, firmware 0x0105) and the others keep
// their defaults. One process at a time per stand-in uses a folder.
//
// Binaries: Tramblex.dll exports its eight calls by ordinal only (its import library maps the names
// TramblexOpen @2, TramblexClose @3, TramblexSetDeviceFilter @4, TramblexSetDataCallback @5,
// TramblexWriteReport @7, TramblexReadReport @8, TramblexWriteLedReport @9, TramblexGetFirmwareVersion
// @13 to them, for load-time linking); the others export undecorated names. StandInLayout.cmake's
// standin_layout(<target>) places them beside a program as installed (Zembrol.dll in SDK\x64\vista\).
//
// Commands: a command file "<component>-<anything>.cmd" holds one command a line ("#" starts a comment
// line). A stand-in takes the files in the order of their names, runs their lines, appending
// "command <line>" (or "error <line>" for a line it refuses and ignores) to its log after each, and
// deletes the file last: once the file is gone, its commands have run. Files are taken at the
// stand-in's first export call and then every kPollMs by its own thread, so nothing is taken while no
// process uses the stand-in (Nimbrel takes none). WriteCommand() writes such a file atomically; a test
// waits for CommandsTaken(). Tramblex and Zembrol also take "reset": back to a fresh folder's state.
// Numbers in commands are hexadecimal without prefix unless said otherwise.
//
// State: what a Tramblex or Zembrol command changes (and every Zembrol property set) persists in
// "<component>.state" (the commands that rebuild it), so a restarted program finds the simulated device
// as it was left. A fresh folder is an unplugged headset with default driver properties.
//
// Logs: "<component>.log", one line per call, appended as it happens. Numbers in logs are hexadecimal
// (upper case, no prefix) unless said otherwise; report bytes are two-digit hex separated by spaces,
// with trailing zero bytes left out (the length is logged beside them).
//
// ---- tramblex (Tramblex.dll, the headset's HID interfaces) ----
// Interfaces of "plug": vendor command 0xFF01 id 1, lighting 0xFF00 id 2, consumer 0x000C id 3,
// announced in that order; the device is vendor kHeadsetVendorId, product kHeadsetProductId.
// Ids are matched on their low 16 bits, as the service passes them.
// Commands:
//   plug [page ...]            the default interfaces (all, or those of the given usage pages) arrive
//   unplug                     every present interface leaves, first arrived first
//   arrive <page> <id> [res]   one interface arrives (res: the record's dwReserved, default 0)
//   remove <id>                the present interface with that id leaves
//   post <event> <id> <page> [res]  posts one record without changing what is present (fault injection)
//   firmware <version>         the firmware version the library reports while plugged (default 105)
//   ids <vendor> <product>     the device's USB ids, matched against the device filter
//   reply <cmd> <byte ...>     canned answer of read requests for command <cmd> (rest of the buffer 0)
//   input <id> <byte ...>      input data handed to the data callback on the library's thread
//   fail <open|write|read|led> <0|1>   that call fails (returns 0) while set
// A 264-byte read answers the command in byte 1 of its request; an 8-byte read answers the command of the
// last 8-byte write on that interface (a query is write, then read). Without a canned reply the buffer is the
// request as it came. An 8-byte write of command 0x80 makes the library hand the data callback
// [07 80 00 <firmware high> <firmware low>] (8 bytes) unless a reply for 0x80 is canned.
// Report calls succeed only on a present interface of the right kind (reports on 0xFF01, lighting
// reports on 0xFF00) and with the right length (8 or 264; 16).
// Log lines:
//   filter vid=<v> pid=<p> <a> <b> <c>      | filter none
//   datacallback <set|cleared>
//   open hwnd=<h> msg=<m> result=<r> (7B01 when open, 0 when "fail open")   | close
//   post hwnd=<h> msg=<m> event=<e> id=<i> page=<p> res=<r> [failed]   (wParam 1, lParam the record;
//                              records stay valid for the next 1023 posts)
//   write id=<i> page=<p> len=<decimal> result=<r> bytes=<bytes>
//   read id=<i> page=<p> len=<decimal> result=<r> request=<bytes> reply=<bytes>
//   led id=<i> page=<p> len=<decimal> result=<r> bytes=<bytes>
//   firmware result=<v>
//   data id=<i> len=<decimal> bytes=<bytes>  (the data callback was called)
//
// ---- zembrol (Zembrol.dll, the driver's named properties) ----
// Devices by default: render {dwId 1, dwType 1, dwExtra 0, dwState 1}, capture {2, 2, 0, 1}. The device
// list is taken at CreateDeviceList. Properties by device kind (value form; channel form):
//   render  VirtualSurroundEffectControl (int; surround {4, channel, 0}), EQ_Slider1..EQ_Slider10 (int),
//           Enable_EQ_GFX (int), VolumeScalarControl (float; level {channel})
//   capture Enable_ENC_LFX (int), MuteControl (int), AAMuteControl (int),
//           VolumeScalarControl (float; level), AAVolumeScalarControl (float; level)
// Channels -1 (the whole control), 0 and 1 keep their own values; no channel data, or a property without
// a channel form, means -1 (so "set" names channel -1 for those). A get returns
// the stored value as decimal wide text ("%d" for int, "%g" for float), terminated.
// Results: 0 done; 1 no device counted; 2 no such device record; 3 unknown property; 4 bad channel data;
// 5 no value buffer; 6 failure set by a command.
// Change callback (a, b, c, d): a = dwId of the device, b = 0, c = 0 level, 1 switch, 2 effect;
// d = 0x80 when the change came through PropertyControl (every successful set), 0 when from outside.
// Every callback registered is kept (up to 16) and called, once per registration. Outside changes and
// "callback" run the callbacks on the library's thread, a set through PropertyControl on the caller's.
// Commands:
//   set <render|capture> <name> <channel decimal> <text>   stores the text as the value (verbatim, so
//                              "0.29" or junk) and fires the callbacks with d = 0
//   devices none               no device at the next CreateDeviceList
//   device <render|capture> <id> <type> <extra> <state>    adds a device (after "devices none")
//   devices default            the default two devices
//   callback <a> <b> <c> <d>   fires the registered callbacks with these values
//   unterminated <0|1>         gets fill the whole 1024-byte value buffer: the text, then spaces, no terminator
//   fail <init|get|set> <0|1>  ConfLibInit, or every get, or every set, fails (result 6)
// Log lines:
//   init result=<r> | uninit | createlist render=<n> capture=<n>
//   count kind=<k> count=<n> result=<r>
//   byid kind=<k> index=<n> result=<r> record=<id> <type> <extra> <state>
//   set device=<id> name=<name> channel=<c decimal|none> value=<text> result=<r>
//   get device=<id> name=<name> channel=<c decimal|none> value=<text> result=<r>
//   register callback=<address> | notify a=<a> b=<b> c=<c> d=<d>
//
// ---- quessa (Quessa.dll, USB access) ----
// InitUSB () -> TRUE; OpenUSB (vendor id, product id, index) -> handle, or null; CloseUSB (handle);
// WriteUSB and SetFeature (handle, bytes, length); ReadUSB (handle, buffer, in/out length, overlapped
// record (unused), time-out ms or INFINITE) waits for queued input, and returns FALSE at once after
// CloseUSB; GetFeature (handle, buffer with the report id in byte 0, length). C calling convention.
// Commands: input <byte ...> (queued for ReadUSB), feature <byte ...> (GetFeature's answer after the
//           report id), fail <open|read|getfeature> <0|1>, reset (no queued input, the default answer,
//           no failure: for tests that keep the library loaded). Nothing persists.
// Log lines: init | open vid=<v> pid=<p> index=<n> result=<handle> | close handle=<h>
//   write handle=<h> len=<decimal> result=<r> bytes=<bytes> | setfeature (same fields)
//   read handle=<h> len=<decimal> result=<r> bytes=<bytes> | getfeature (same fields)
//   wait handle=<h> timeout=<ms>   (ReadUSB on the open device is about to wait for input)
//
// ---- vortig (Vortig.dll, keyboard hook) ----
// installhook posts every key event of a low-level keyboard hook (and of the command "key") as
// WM_USER_HOOK_KEY (0x40A, wParam virtual key, lParam flags, 0x80 release) to the window while enabled.
// The hook runs on the thread that called installhook, which must pump messages. Nothing persists.
// Commands: key <virtual key> <flags>   (taken once installhook has been called)
// Log lines: install hwnd=<h> | enable <0|1> | remove | key vk=<v> flags=<f> posted=<0|1>
//
// ---- nimbrel (Nimbrel.exe, the tray program) ----
// A hidden top-level window titled "KALVOR QEV SYSTEM Nimbrel", one instance (mutex kNimbrelMutex): a
// second start logs "second-instance" and ends at once. No commands.
// Log lines: start pid=<decimal> | second-instance pid=<decimal> | end pid=<decimal>
//   message msg=<m> wParam=<w> lParam=<l> [name=<registered name>]   for WM_CLOSE and every message
//   from WM_USER up (registered messages with their name)
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace standin {

constexpr LPCWSTR kFolderVariable = L"KALVOR_STANDIN_DIR";
constexpr DWORD kPollMs = 20;

constexpr DWORD kHeadsetVendorId = 0xFFF1;
constexpr DWORD kHeadsetProductId = 0x4210;
constexpr WORD kDefaultFirmware = 0x0105;
constexpr LPCWSTR kNimbrelTitle = L"KALVOR QEV SYSTEM Nimbrel";
constexpr LPCWSTR kNimbrelMutex = L"KALVOR_Nimbrel_StandIn_MUTEX";
constexpr UINT kHookKeyMessage = 0x040A;

// The records the libraries hand out, as tests read them.
struct DeviceState
{
    DWORD dwEvent;
    DWORD dwDeviceID;
    DWORD dwReserved;
    DWORD dwUsagePage;
};

struct DeviceFilter
{
    DWORD vendorId;
    DWORD productId;
    DWORD a, b, c;
};

struct ConfDeviceRecord
{
    DWORD dwId;
    DWORD dwType;
    DWORD dwExtra;
    DWORD dwState;
};

// Makes a fresh empty control folder, points KALVOR_STANDIN_DIR of this process (and of the programs it
// starts) at it and returns it with a trailing backslash.
std::wstring UseFreshFolder();

// Writes one command file for component ("tramblex", "zembrol", ...) with the given lines.
bool WriteCommand(const std::wstring& folder, LPCSTR component, const std::string& lines);

// TRUE once the component has taken every command file written for it.
bool CommandsTaken(const std::wstring& folder, LPCSTR component);

// The component's log as lines (empty when there is none yet).
std::vector<std::string> ReadLog(const std::wstring& folder, LPCSTR component);

// The log lines that start with prefix, in order.
std::vector<std::string> LogLinesStarting(const std::wstring& folder, LPCSTR component, const std::string& prefix);

}  // namespace standin

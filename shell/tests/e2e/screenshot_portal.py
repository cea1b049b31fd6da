"""A desktop portal on the session bus that offers only
org.freedesktop.portal.Screenshot. Each line on stdin is a JSON answer for the
next request: {"response": 0|1|2, "uri": "file://…" (optional),
"handle": "/own/request/path" (optional, as portals older than handle_token
did), "silent": true (optional: never answers, as a selection the user has
not finished)}, acknowledged with {"queued": n}. A request closed by its
caller is printed as {"closed": path}. Every request is printed as one JSON
line, after a {"ready": true}."""
import json
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="Screenshot">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""

REQUEST = """
<node>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
</node>
"""

answers = []
request_info = Gio.DBusNodeInfo.new_for_xml(REQUEST).interfaces[0]


def on_request_call(connection, sender, path, interface, method, parameters, invocation):
    print(json.dumps({"closed": path}), flush=True)
    invocation.return_value(None)


def request_path(sender, token):
    return "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    parent_window, options = parameters.unpack()
    answer = answers.pop(0) if answers else {"response": 2}
    handle = answer.get("handle") or request_path(sender, options.get("handle_token", "t"))
    print(json.dumps({"sender": sender, "parent_window": parent_window, "options": options, "handle": handle}),
          flush=True)
    if answer.get("silent"):
        connection.register_object(handle, request_info, on_request_call, None, None)
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        return
    invocation.return_value(GLib.Variant("(o)", (handle,)))
    results = {"uri": GLib.Variant("s", answer["uri"])} if "uri" in answer else {}
    connection.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                           GLib.Variant("(ua{sv})", (answer["response"], results)))


def on_property(connection, sender, path, interface, name):
    return GLib.Variant("u", 1)


def main():
    loop = GLib.MainLoop()
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]

    def on_bus(connection, name):
        connection.register_object(PATH, info, on_call, on_property, None)

    def on_name(connection, name):
        print(json.dumps({"ready": True}), flush=True)

    def on_lost(connection, name):
        loop.quit()

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        answers.append(json.loads(line))
        print(json.dumps({"queued": len(answers)}), flush=True)
        return True

    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    loop.run()


if __name__ == "__main__":
    main()

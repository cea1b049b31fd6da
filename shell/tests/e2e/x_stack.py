"""X11 stacking, focus and sizing for the tests, with no window manager running.
  x_stack.py order   prints the root window's children, bottom-most first
  x_stack.py cover   maps a full-screen window of another program on top of
                     everything, prints its id and keeps it until stdin closes
  x_stack.py focus ID  gives the window ID the keyboard focus, as a window
                     manager does for the window the user clicks
  x_stack.py resize ID WIDTH HEIGHT
                     resizes a window, as a window manager would"""
import ctypes
import sys

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")
root = x11.XDefaultRootWindow(display)

if sys.argv[1] == "order":
    root_out, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    x11.XQueryTree(display, root, ctypes.byref(root_out), ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count))
    for i in range(count.value):
        print(hex(children[i]))
    if children:
        x11.XFree(children)
elif sys.argv[1] == "focus":
    x11.XSetInputFocus(display, int(sys.argv[2], 0), 2, 0)  # RevertToParent, CurrentTime
    x11.XSync(display, 0)
elif sys.argv[1] == "resize":
    x11.XResizeWindow(display, int(sys.argv[2], 16), int(sys.argv[3]), int(sys.argv[4]))
    x11.XSync(display, 0)
else:
    window = x11.XCreateSimpleWindow(display, root, 0, 0, 1280, 900, 0, 0, 0)
    x11.XMapRaised(display, window)
    x11.XSync(display, 0)
    print(hex(window), flush=True)
    sys.stdin.read()
x11.XCloseDisplay(display)

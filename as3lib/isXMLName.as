package {
public native function isXMLName(name:* = void 0):Boolean;
}

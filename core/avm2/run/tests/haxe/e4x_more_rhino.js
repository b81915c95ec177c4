// The cases of E4xMore after "--" in rhino: what rhino gives where it
// differs from the behaviour built here (setLocalName with a space stops
// rhino itself with a Java DOMException, so it is left out).
function s(v) { return String(v); }
print(s(new XML("<r/>").inScopeNamespaces().length));
var y = new XML("<r><a/></r>");
print(s(y.insertChildAfter(new XML("<z/>"), new XML("<q/>")) === y));
var t = new XML("<t/>");
t.setNamespace(new Namespace("q", "urn:q"));
t.addNamespace(new Namespace("w", "urn:w"));
print(t.toXMLString());
var rn = new XML("<r><i/></r>");
rn.replace("none", new XML("<n/>"));
print(rn.toXMLString());
print(s(new Namespace("1a", "u").prefix));

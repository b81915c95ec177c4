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
var und = "none";
try { new Namespace(undefined, ""); } catch (e) { und = "thrown"; }
print(und);
var at = new XML("<h k='v'/>");
at.@k.setNamespace(new Namespace("z", "urn:z"));
print(at.toXMLString());
print(s(new QName(new QName("urn:y", "m"), "n")));
var e = new XML("<e a='1'><f/>text</e>");
e.setName(new QName("urn:n", "g"));
print(e.toXMLString());
print(s(new XML("<w>text</w>").children()[0].namespace()));
var p = new XML("<p>a<q/>b</p>");
var tl = p.text();
tl.normalize();
print(s(tl.length()) + " " + s(p.children().length()));
var nl = new XML("<p><c>x<![CDATA[y]]></c><c> </c></p>").children();
nl.normalize();
print(nl.toXMLString());
var ch = new XML("<a><b id='1'>x</b><c/><b id='2'><d>y</d></b>t</a>");
print(s(ch.child("*").length()));
var ap = new XML("<a><k/></a>");
ap.appendChild("s");
print(ap.toXMLString());

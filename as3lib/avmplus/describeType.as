package avmplus {
// describeTypeJSON's answer as XML: the class, then its instances in <factory/>.
public function describeType(value:*, flags:uint):XML {
    var o:Object = describeTypeJSON(value, flags);
    var x:XML = new XML("<type/>");
    x.@name = o.name;
    var t:Object = o.traits;
    if (t != null && t.bases != null && t.bases.length > 0) x.@base = t.bases[0];
    x.@isDynamic = o.isDynamic;
    x.@isFinal = o.isFinal;
    x.@isStatic = o.isStatic;
    if (o.alias != null) x.@alias = o.alias;
    copyTraits(x, t);
    var i:Object = describeTypeJSON(value, flags | USE_ITRAITS);
    if (i != null) {
        var f:XML = new XML("<factory/>");
        f.@type = i.name;
        copyTraits(f, i.traits);
        x.appendChild(f);
    }
    return x;
}
}

function copyTraits(x:XML, t:Object):void {
    if (t == null) return;
    var i:int, e:XML, a:Array, entry:Object;
    if ((a = t.bases) != null) {
        for (i = 0; i < a.length; i++) {
            e = new XML("<extendsClass/>");
            e.@type = a[i];
            x.appendChild(e);
        }
    }
    if ((a = t.interfaces) != null) {
        for (i = 0; i < a.length; i++) {
            e = new XML("<implementsInterface/>");
            e.@type = a[i];
            x.appendChild(e);
        }
    }
    if (t.constructor != null) {
        e = new XML("<constructor/>");
        copyParameters(e, t.constructor);
        x.appendChild(e);
    }
    if ((a = t.variables) != null) {
        for (i = 0; i < a.length; i++) {
            entry = a[i];
            e = new XML(entry.access == "readonly" ? "<constant/>" : "<variable/>");
            e.@name = entry.name;
            e.@type = entry.type;
            finishEntry(e, entry);
            x.appendChild(e);
        }
    }
    if ((a = t.accessors) != null) {
        for (i = 0; i < a.length; i++) {
            entry = a[i];
            e = new XML("<accessor/>");
            e.@name = entry.name;
            e.@access = entry.access;
            e.@type = entry.type;
            e.@declaredBy = entry.declaredBy;
            finishEntry(e, entry);
            x.appendChild(e);
        }
    }
    if ((a = t.methods) != null) {
        for (i = 0; i < a.length; i++) {
            entry = a[i];
            e = new XML("<method/>");
            e.@name = entry.name;
            e.@declaredBy = entry.declaredBy;
            e.@returnType = entry.returnType;
            copyParameters(e, entry.parameters);
            finishEntry(e, entry);
            x.appendChild(e);
        }
    }
    copyMetadata(x, t.metadata);
}

function finishEntry(e:XML, entry:Object):void {
    if (entry.uri != null) e.@uri = entry.uri;
    copyMetadata(e, entry.metadata);
}

function copyParameters(x:XML, params:Array):void {
    if (params == null) return;
    for (var i:int = 0; i < params.length; i++) {
        var p:XML = new XML("<parameter/>");
        p.@index = i + 1;
        p.@type = params[i].type;
        p.@optional = params[i].optional;
        x.appendChild(p);
    }
}

function copyMetadata(x:XML, list:Array):void {
    if (list == null) return;
    for (var i:int = 0; i < list.length; i++) {
        var m:XML = new XML("<metadata/>");
        m.@name = list[i].name;
        var pairs:Array = list[i].value;
        for (var j:int = 0; j < pairs.length; j++) {
            var arg:XML = new XML("<arg/>");
            arg.@key = pairs[j].key;
            arg.@value = pairs[j].value;
            m.appendChild(arg);
        }
        x.appendChild(m);
    }
}

// FileReference through the host's dialogs: the filter rules, the getters
// before a choice, a pick, load and data, and a save.
import flash.events.Event;
import flash.events.ProgressEvent;
import flash.net.FileFilter;
import flash.net.FileReference;
import flash.utils.ByteArray;

class FileReferences {
    static function out(s:String) flash.Lib.trace(s);

    static function attempt(what:String, f:Void->Dynamic) {
        try {
            out(what + " " + f());
        } catch (e:flash.errors.Error) {
            out(what + " threw " + e.errorID);
        } catch (e:Dynamic) {
            out(what + " threw " + e);
        }
    }

    static function listen(f:FileReference, who:String) {
        for (type in ["select", "cancel", "open", "complete"])
            f.addEventListener(type, function(e:Event) out(who + " " + e.type));
        f.addEventListener(ProgressEvent.PROGRESS, function(e:ProgressEvent) {
            out(who + " progress " + e.bytesLoaded + "/" + e.bytesTotal);
        });
    }

    static function main() {
        var f = new FileReference();
        for (g in ["name", "size", "type", "creationDate", "modificationDate"])
            attempt("fresh " + g, function() return Reflect.getProperty(f, g));
        attempt("fresh load", function() { f.load(); return "loaded"; });
        out("fresh data " + f.data);
        var mixed:Array<Dynamic> = [new FileFilter("Text", "*.txt"), {description: "x", extension: "*.x"}];
        attempt("filter then object", function() return f.browse(cast mixed));
        attempt("empty extension", function() return f.browse([new FileFilter("Text", "")]));
        f.addEventListener(Event.SELECT, function(_:Event) {
            attempt("picked", function() return f.name + " " + f.size + " " + f.type + " " + f.creationDate.getTime()
                + " " + f.modificationDate.getTime() + " data " + f.data);
            attempt("load", function() { f.load(); return "done"; });
            var a = f.data, b = f.data;
            out("loaded " + a.length + " " + a.readUTFBytes(a.length) + " distinct " + (a != b));
            var s = new FileReference();
            listen(s, "save");
            var bytes = new ByteArray();
            bytes.writeUTFBytes("saved words");
            s.addEventListener(Event.COMPLETE, function(_:Event) {
                out("saved as " + s.name + " " + s.size + " kept " + bytes.length);
            });
            s.save(bytes, "out.txt");
        });
        listen(f, "pick");
        out("browse " + f.browse([new FileFilter("Text", "*.txt;*.md", "TEXT"), new FileFilter("All", "*.*")]));
    }
}

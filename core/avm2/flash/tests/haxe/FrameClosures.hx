// Closures made in the document's constructor, called on later frames: what
// they capture lives as long as they do, whatever the collector does between
// frames.
import flash.events.Event;

class FrameClosures {
    static function main() {
        var root = flash.Lib.current;
        var label = "kept";
        var count = 0;
        var list = [1, 2, 3];
        root.addEventListener(Event.ENTER_FRAME, function(e:Event) {
            count++;
            list.push(count);
            flash.Lib.trace(e.type + " " + count + " " + label + " " + (root == flash.Lib.current) + " " + list.join(","));
        });
    }
}

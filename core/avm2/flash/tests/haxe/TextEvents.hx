// Text events of fields the player's own input reaches: an input field whose
// textInput listener cancels the letter "x" (so it is never inserted) and
// rewrites nothing else, and a field whose "event:" links send TextEvent
// "link" with the text after the colon; an ordinary link goes to the
// navigator instead.
import flash.events.Event;
import flash.events.TextEvent;
import flash.text.TextField;
import flash.text.TextFieldType;

class TextEvents {
    static function out(s:String) flash.Lib.trace(s);

    static function main() {
        var stage = flash.Lib.current.stage;
        var input = new TextField();
        input.type = TextFieldType.INPUT;
        input.width = 300;
        input.height = 40;
        input.addEventListener(TextEvent.TEXT_INPUT, function(e:TextEvent) {
            if (e.text == "x") e.preventDefault();
            out("textInput " + e.text + " cancelable " + e.cancelable + " prevented " + e.isDefaultPrevented()
                + " text before [" + input.text + "]");
        });
        input.addEventListener(Event.CHANGE, function(_) out("change [" + input.text + "]"));
        flash.Lib.current.addChild(input);
        stage.focus = input;

        var links = new TextField();
        links.y = 50;
        links.width = 300;
        links.height = 40;
        links.htmlText = '<a href="event:hello there">first</a> <a href="http://pennon.test/page">second</a>';
        links.addEventListener(TextEvent.LINK, function(e:TextEvent)
            out("link [" + e.text + "] target " + (e.target == links) + " bubbles " + e.bubbles));
        flash.Lib.current.addChild(links);
        flash.Lib.current.addEventListener(TextEvent.LINK, function(e:TextEvent) out("link reached the root [" + e.text + "]"));
        // Where the two links are, in stage pixels, for the test's clicks.
        var a = links.getCharBoundaries(1), b = links.getCharBoundaries(8);
        out("points " + Math.round(links.x + a.x + a.width / 2) + " " + Math.round(links.y + a.y + a.height / 2) + " "
            + Math.round(links.x + b.x + b.width / 2) + " " + Math.round(links.y + b.y + b.height / 2));
    }
}

// An input field holding "hello" at the stage's top left, and what the
// "focus" parameter asks of the movie's script: "stage" gives it the focus by
// stage.focus, "select" also selects "el", "lose" gives it the focus and
// takes it back on the next frame; nothing else leaves the focus to the test.
// Each focus change is traced.
import flash.events.Event;
import flash.events.FocusEvent;
import flash.text.TextField;
import flash.text.TextFieldType;
import flash.text.TextFormat;

class TextFocus {
    static function main() {
        var root = flash.Lib.current;
        var stage = root.stage;
        var field = new TextField();
        field.name = "field";
        field.type = TextFieldType.INPUT;
        field.border = true;
        field.width = 300;
        field.height = 60;
        field.defaultTextFormat = new TextFormat("DejaVu Sans", 20, 0);
        field.text = "hello";
        root.addChild(field);
        field.addEventListener(FocusEvent.FOCUS_IN, function(_) flash.Lib.trace("focusIn"));
        field.addEventListener(FocusEvent.FOCUS_OUT, function(_) flash.Lib.trace("focusOut"));
        var mode:String = root.loaderInfo.parameters.focus;
        if (mode == "stage" || mode == "select" || mode == "lose")
            stage.focus = field;
        if (mode == "select")
            field.setSelection(1, 3);
        if (mode == "lose") {
            var frames = 0;
            root.addEventListener(Event.ENTER_FRAME, function(_) {
                if (++frames == 2) stage.focus = null;
            });
        }
    }
}

package {
import flash.display.Sprite;
import flash.events.Event;

// The frame events and "render" over several frames: the stage is
// invalidated in the constructor, once in frame 2's enterFrame, twice in
// frame 4's exitFrame, and by a child's listener in frame 5.
public class RenderEvents extends Sprite {
    private var frame:int = 0;
    private var child:Sprite = new Sprite();

    public function RenderEvents() {
        addChild(child);
        for each (var type:String in [Event.ENTER_FRAME, Event.FRAME_CONSTRUCTED, Event.EXIT_FRAME, Event.RENDER])
            addEventListener(type, heard);
        child.addEventListener(Event.RENDER, childHeard);
        stage.invalidate();
        trace("constructed");
    }

    private function heard(e:Event):void {
        if (e.type == Event.ENTER_FRAME) frame++;
        trace(frame + " " + e.type + " " + (e.target == this));
        if (e.type == Event.ENTER_FRAME && frame == 2) stage.invalidate();
        if (e.type == Event.EXIT_FRAME && frame == 4) {
            stage.invalidate();
            stage.invalidate();
        }
        if (e.type == Event.FRAME_CONSTRUCTED && frame == 5) child.stage.invalidate();
        if (frame == 6 && e.type == Event.EXIT_FRAME) {
            for each (var type:String in [Event.ENTER_FRAME, Event.FRAME_CONSTRUCTED, Event.EXIT_FRAME, Event.RENDER])
                removeEventListener(type, heard);
        }
    }

    private function childHeard(e:Event):void {
        trace(frame + " child " + e.type);
    }
}
}

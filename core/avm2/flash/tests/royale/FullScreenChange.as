package {
import flash.display.Sprite;
import flash.display.StageDisplayState;
import flash.display.StageScaleMode;
import flash.events.Event;
import flash.events.FullScreenEvent;
public class FullScreenChange extends Sprite {
    private var frames:int = 0;
    public function FullScreenChange() {
        stage.scaleMode = StageScaleMode.NO_SCALE;
        stage.addEventListener(FullScreenEvent.FULL_SCREEN, function(e:Event):void {
            var f:FullScreenEvent = e as FullScreenEvent;
            trace("event " + e.type + " is FullScreenEvent " + (f != null) + " fullScreen " + (f && f.fullScreen) +
                  " interactive " + (f && f.interactive) + " state " + stage.displayState + " stage " +
                  stage.stageWidth + "x" + stage.stageHeight);
        });
        stage.addEventListener(Event.RESIZE, function(e:Event):void {
            trace("event resize state " + stage.displayState + " stage " + stage.stageWidth + "x" + stage.stageHeight);
        });
        addEventListener(Event.ENTER_FRAME, function(e:Event):void {
            frames++;
            if (frames == 1) stage.displayState = StageDisplayState.FULL_SCREEN;
            if (frames == 2) stage.displayState = StageDisplayState.NORMAL;
        });
    }
}
}

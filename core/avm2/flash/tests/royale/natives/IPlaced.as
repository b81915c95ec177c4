package natives {
import flash.display.DisplayObjectContainer;
import flash.display.LoaderInfo;
import flash.display.Stage;

// What a framework asks of its views, in the library's own types: a display
// object meets it through its inherited getters alone.
public interface IPlaced {
    function get stage():Stage;
    function get parent():DisplayObjectContainer;
    function get loaderInfo():LoaderInfo;
}
}

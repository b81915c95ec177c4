package {
import flash.events.Event;

// The Royale framework's own stock quote example, as its SWF build runs it,
// with the state its controls show traced whenever it changes: the input
// clicks its radio buttons, check box and drop-down list.
public class RoyaleStocks extends DataBindingExample {
    private var shown:String = "";

    public function RoyaleStocks() {
        super();
        addEventListener(Event.ENTER_FRAME, watch);
    }

    private function watch(event:Event):void {
        var view:MyInitialView = initialView as MyInitialView;
        if (!view || !view.list) return;
        var state:String = "field " + view.fieldText + ", symbol " + view.symbolTI.text + ", list " +
                           view.list.selectedItem + ", all data " + view.showAllData.selected;
        if (state != shown) trace(state);
        shown = state;
    }
}
}

package flash.utils {
public dynamic class Dictionary {
    public function Dictionary(weakKeys:Boolean = false) {
        this.init(weakKeys);
    }
    private native function init(weakKeys:Boolean):void;
}
}

package __pennon__ {
public native function log_warn(...args):void;
}

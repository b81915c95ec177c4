package linked {
// Not bound itself: its content comes from Box's symbol.
public class SubBox extends Box {}
}

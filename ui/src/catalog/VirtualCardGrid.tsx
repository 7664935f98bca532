// The catalog grid for long lists: only the rows near the visible part of the home page exist in the
// page. Columns follow the same rule as the plain grid (cards at least 230 px wide, 13 px apart).
import { useVirtualizer } from "@tanstack/react-virtual";
import { Fragment, useState, type ReactNode } from "react";
import { useScrollPlacement } from "../shared/VirtualRows";

const MIN_CARD_WIDTH = 230;
const GAP = 13;
const ESTIMATED_ROW_HEIGHT = 240;

export function columnCount(width: number): number {
  return Math.max(1, Math.floor((width + GAP) / (MIN_CARD_WIDTH + GAP)));
}

export function VirtualCardGrid<T>({ items, itemKey, renderItem }: { items: T[]; itemKey: (item: T) => string; renderItem: (item: T) => ReactNode }) {
  const [columns, setColumns] = useState(1);
  const { ref, scroller, margin } = useScrollPlacement((width) => setColumns(columnCount(width)));

  const rows = Math.ceil(items.length / columns);
  // The virtualizer's functions change with every measure; this component is not memoised by a compiler.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => scroller,
    estimateSize: () => ESTIMATED_ROW_HEIGHT + GAP,
    overscan: 2,
    scrollMargin: margin,
  });

  return (
    <div ref={ref} className="wd-grid-virtual" style={{ position: "relative", height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((row) => {
        const start = row.index * columns;
        return (
          <div
            key={row.key}
            ref={virtualizer.measureElement}
            data-index={row.index}
            className="wd-grid"
            style={{
              position: "absolute",
              top: 0,
              left: 0,
              width: "100%",
              paddingBottom: GAP,
              transform: `translateY(${row.start - margin}px)`,
            }}
          >
            {items.slice(start, start + columns).map((item) => (
              <Fragment key={itemKey(item)}>{renderItem(item)}</Fragment>
            ))}
          </div>
        );
      })}
    </div>
  );
}
